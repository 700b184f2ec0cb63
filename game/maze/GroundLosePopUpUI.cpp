// The lose popup.
#include "maze/GroundLosePopUpUI.h"

#include "core/GameConstants.h"
#include "core/StoredCounter.h"
#include "maze/GameController.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/ui/ImageButton.h"

GroundLosePopUpUI* GroundLosePopUpUI::create() {
    return hop::createAutoreleased(new GroundLosePopUpUI(), [](GroundLosePopUpUI* p) { return p->init(); });
}

GroundLosePopUpUI::~GroundLosePopUpUI() = default;

void GroundLosePopUpUI::buildContent() {
    addPanel("UI_GROUND_FAILED_PANEL");
    if (isFromRun()) {
        addButton("UI_GROUND_BTN_FAILED_BACK", 0.5f, 0.55f, [this] { onBack(); });
    } else {
        setMainButton(addButton("UI_GROUND_FAILED_RESTART_BTN", 0.5f, 0.55f, [this] { onBack(); }), [this] { onBack(); });
    }
    addButton("UI_GROUND_BTN_FAILED_HELP", 0.5f, 0.4f, [this] { onHelpRecover(); });
}

void GroundLosePopUpUI::onBack() {
    UIManager::getInstance()->playBtnSound();
    // The callback runs once the popup has slid out; it uses only the controller.
    close(&GroundLosePopUpUI::onBackHideEnd);
}

void GroundLosePopUpUI::onBackHideEnd() {
    // Static: it runs at the end of the slide out, when the popup is about to go.
    retryLevelOrReturn();
}

void GroundLosePopUpUI::onHelpRecover() {
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    const int gold = hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(KEY_USER_GOLD_NUM));
    if (gold < kHelpPrice) {
        ShopPopUpUI::addPopUpWithDisplay(ShopPopUpUI::SHOP_NO_GOLD);
        ui->showPopUp(false, SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
        return;
    }
    const int level = isFromRun() ? GameController::getInstance()->getCurrentLevel()
                                  : GameController::getInstance()->getBoardLevel();
    ui->hidePopUp(false, nullptr);  // this popup is destroyed here: nothing of it is used after
    // The gold is taken when the replay's first step plays, so a record that plays nothing is free.
    GameController::getInstance()->startPaidReplay(level, kHelpPrice);
}
