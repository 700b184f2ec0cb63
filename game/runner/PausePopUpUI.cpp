// The pause popup of a run.
#include "runner/PausePopUpUI.h"

#include "core/GameConstants.h"
#include "runner/RunController.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/ui/ImageButton.h"

// Builds the three-button pause popup and carries out each press. Home and continue close the
// popup first and then dispatch their event, so listeners run with it already hidden; the shop
// opens without closing it.
PausePopUpUI* PausePopUpUI::create() {
    return hop::createAutoreleased(new PausePopUpUI(), [](PausePopUpUI* popup) { return popup->init(); });
}

void PausePopUpUI::buildContent() {
    m_panel = addPanel("UI_PASUE_PANEL");
    // The order here fixes the indices the getters use: 0 is home, 1 shop and 2 continue, which is
    // also the main button.
    m_buttons = addButtonRow(0.35f, 0.48f,
                             {{"btn_home_normal.png", "btn_home_pressed.png", [this] { onHome(); }},
                              {"btn_shop_normal.png", "btn_shop_pressed.png", [this] { onShop(); }},
                              {"btn_play_normal.png", "btn_play_pressed.png", [this] { onContinue(); }}});
    setMainButton(m_buttons[2], [this] { onContinue(); });
}

void PausePopUpUI::onHome() {
    hop::RefPtr<PausePopUpUI> keep(this);  // the hide below removes the popup at once
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    ui->hidePopUp(false, nullptr);
    // The thaw comes before switchToMenu, whose fade to white is an action and would not advance
    // in a frozen game.
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_RUNNER_PAUSE_RESUME);
    RunController::getInstance()->switchToMenu();
}

void PausePopUpUI::onShop() {
    UIManager::getInstance()->playBtnSound();
    openShop();
}

void PausePopUpUI::onContinue() {
    hop::RefPtr<PausePopUpUI> keep(this);
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    ui->hidePopUp(false, nullptr);
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_RUNNER_RECOVER_PAUSE);
}
