// What the runner popups share.
#include "runner/RunnerPopUpUI.h"

#include "core/GameConstants.h"
#include "core/UtilityHelper.h"
#include "ui/ScreenLayout.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"  // parseLeadingInt
#include "engine/ui/ImageButton.h"

// Reads the heart count from the key-value store, opens the shop through the UI manager and lays
// out scaled rows of buttons. Both shop openers first add the popup and then show it, in that
// order. The row and number helpers take their places as fractions of the screen, and the row's
// gaps grow with the layout scale.
int RunnerPopUpUI::getStoredHearts() {
    return hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(KEY_USER_HEART_NUM));
}

void RunnerPopUpUI::openShop() {
    UIManager* ui = UIManager::getInstance();
    ui->addPopUp(POPUP_SHOP);
    ui->showPopUp(false, SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
}

void RunnerPopUpUI::openHeartShop() {
    ShopPopUpUI::addPopUpWithDisplay(ShopPopUpUI::SHOP_HEART);
    UIManager::getInstance()->showPopUp(false, SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
}

float RunnerPopUpUI::getScale() { return ScreenLayout::visible().s; }

std::array<hop::ImageButton*, 3> RunnerPopUpUI::addButtonRow(float fx, float fy, const RowButton (&buttons)[3]) {
    const float s = getScale();
    const hop::Vec2 at = screenPoint(fx, fy);
    const float x = at.x;
    const float y = at.y;
    std::array<hop::ImageButton*, 3> made{};
    // A button that could not be made counts as zero width, so the row closes up instead of
    // failing.
    auto width = [s](const hop::ImageButton* button) { return button ? button->getContentSize().width * s : 0.0f; };
    made[0] = addButton(buttons[0].normal, buttons[0].pressed, hop::Vec2(x, y), buttons[0].handler);
    made[1] = addButton(buttons[1].normal, buttons[1].pressed, hop::Vec2(x + width(made[0]) + 35.0f * s, y),
                        buttons[1].handler);
    // Takes the second button's width twice, so the spacing is even when the first two are equally
    // wide: with s = 1, x = 100 and widths of 80, the buttons stand at 100, 215 and 330.
    made[2] = addButton(buttons[2].normal, buttons[2].pressed, hop::Vec2(x + 2.0f * width(made[1]) + 70.0f * s, y),
                        buttons[2].handler);
    return made;
}

hop::BitmapLabel* RunnerPopUpUI::addNumber(int value, float fx, float fy) {
    return LayoutPopUpUI::addNumber(value, hop::Vec2(0.0f, 0.5f), fx, fy);
}
