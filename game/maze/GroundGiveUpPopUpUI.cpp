// The give-up popup.
#include "maze/GroundGiveUpPopUpUI.h"

#include "ui/UIManager.h"

GroundGiveUpPopUpUI* GroundGiveUpPopUpUI::create() {
    return hop::createAutoreleased(new GroundGiveUpPopUpUI(), [](GroundGiveUpPopUpUI* p) { return p->init(); });
}

GroundGiveUpPopUpUI::~GroundGiveUpPopUpUI() = default;

void GroundGiveUpPopUpUI::buildContent() {
    addPanel("UI_GROUND_GIVEUP_PANEL");
    addButton("UI_GROUND_BTN_GIVEUP_OK", 0.5f, 0.53f, [this] { onOK(); });
    addButton("UI_GROUND_BTN_GIVEUP_CANCEL", 0.5f, 0.43f, [this] { onBack(); });
}

void GroundGiveUpPopUpUI::onOK() {
    // No button sound: the curtain fades and the maze scene goes; the popup stays until then.
    leaveMaze();
}

void GroundGiveUpPopUpUI::onBack() {
    UIManager::getInstance()->playBtnSound();
    close(nullptr);
}
