// The record popup.
#include "maze/GroundRecordPopUpUI.h"

#include "ui/UIManager.h"

// Shows a panel with a single button, which slides the popup out and then retries the level or
// returns to the run. That last step is a static function, so it needs no live popup.
GroundRecordPopUpUI* GroundRecordPopUpUI::create() {
    return hop::createAutoreleased(new GroundRecordPopUpUI(), [](GroundRecordPopUpUI* p) { return p->init(); });
}

GroundRecordPopUpUI::~GroundRecordPopUpUI() = default;

void GroundRecordPopUpUI::buildContent() {
    addPanel("UI_GROUND_HELP_PANEL");
    addButton("UI_GROUND_BTN_SUC_BACK", 0.5f, 0.47f, [this] { onBack(); });
}

void GroundRecordPopUpUI::onBack() {
    UIManager::getInstance()->playBtnSound();
    close(&GroundRecordPopUpUI::onBackHideEnd);
}

void GroundRecordPopUpUI::onBackHideEnd() {
    retryLevelOrReturn();
}
