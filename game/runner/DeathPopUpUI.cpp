// The death popup of a run.
#include "runner/DeathPopUpUI.h"

#include "core/GameConstants.h"
#include "core/StoredCounter.h"
#include "core/UtilityHelper.h"
#include "runner/GameUI.h"
#include "runner/MainScene.h"
#include "runner/RunController.h"
#include "runner/SkillButton.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/KeyValueStore.h"
#include "engine/ui/ImageButton.h"

#include <string>

// Builds the death popup's panel and buttons and carries out the four choices they offer. Home,
// play again and revive close the popup first and then hand over to the run controller or a new
// scene, while shop leaves it open. Revive takes its payment before anything closes, so a refused
// payment leaves the popup where it was.
DeathPopUpUI* DeathPopUpUI::create() {
    return hop::createAutoreleased(new DeathPopUpUI(), [](DeathPopUpUI* popup) { return popup->init(); });
}

void DeathPopUpUI::buildContent() {
    m_panel = addPanel("UI_DEATH_PANEL");
    m_buttons = addButtonRow(0.33f, 0.53f,
                             {{"btn_home_normal.png", "btn_home_pressed.png", [this] { onHome(); }},
                              {"btn_shop_normal.png", "btn_shop_pressed.png", [this] { onShop(); }},
                              {"btn_agiain_normal.png", "btn_agiain_pressed.png", [this] { onAgiain(); }}});
    // Index 2 is play again. GameUI::onKeyPressed sends Enter to the top popup's main button, so
    // Enter starts a new run here.
    setMainButton(m_buttons[2], [this] { onAgiain(); });
    const hop::Size size = hop::Director::getInstance()->getVisibleSize();
    m_reviveButton = addButton(UtilityHelper::getLocalString("UI_DEATH_BTN_REVICE"), std::string(),
                               hop::Vec2(0.5f * size.width, 0.4f * size.height), [this] { onRevive(); });  // above the frame
}

void DeathPopUpUI::onHome() {
    hop::RefPtr<DeathPopUpUI> keep(this);  // the hide below removes the popup at once
    // The count is static and outlives the HUD. Play again leaves it alone, so deaths add up over
    // repeated runs until the player goes home.
    GameUI::setDeadCount(0);
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    ui->hidePopUp(false, nullptr);
    RunController::getInstance()->switchToMenu();
}

void DeathPopUpUI::onShop() {
    UIManager::getInstance()->playBtnSound();
    openShop();
}

void DeathPopUpUI::onAgiain() {
    hop::RefPtr<DeathPopUpUI> keep(this);
    UIManager::getInstance()->hidePopUp(false, nullptr);
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    // Written before createScene, so the stored level is already 0 while the new scene is built.
    store.setString(KEY_LAST_REACH_DIFFICULT_LEVEL, "0");
    // The new run scene replaces this one at the next frame boundary, after the charge is stored.
    if (hop::Scene* scene = MainScene::createScene()) {
        hop::Director::getInstance()->replaceScene(scene);
    } else {
        // No dead run without a popup: the player goes home instead.
        hop::logWarning("DeathPopUpUI: cannot make a new run; back to the menu");
        RunController::getInstance()->switchToMenu();
    }
    // Reached on both branches, so the charge is also full after the fallback to the menu.
    store.setFloat(KEY_RAINBOW_VALUE, SkillButton::kFullValue);
}

void DeathPopUpUI::onRevive() {
    hop::RefPtr<DeathPopUpUI> keep(this);
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    // With 1 heart this fails and the heart shop opens over the popup; with 2 it succeeds and
    // leaves 0.
    if (!StoredCounter::spend(KEY_USER_HEART_NUM, kReviveHearts)) {
        openHeartShop();
        return;
    }
    ui->hidePopUp(false, nullptr);
    hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
    events->dispatchCustomEvent(EVENT_HEART_CHANGE);
    // GameUI clears its lost flag on this event. Without it, pause, the shop and the play keys
    // would stay blocked after the revive.
    events->dispatchCustomEvent(EVENT_CHANGE_RAINBOW_CHANGE_LIFE_STATUS);
    RunController::getInstance()->revive();
}
