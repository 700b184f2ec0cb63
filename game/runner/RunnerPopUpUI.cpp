// What the runner popups share.
#include "runner/RunnerPopUpUI.h"

#include "core/GameConstants.h"
#include "core/UtilityHelper.h"
#include "ui/ScreenLayout.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"  // parseLeadingInt
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/Sprite.h"
#include "engine/ui/ImageButton.h"

namespace {

hop::Size visibleSize() { return hop::Director::getInstance()->getVisibleSize(); }

}  // namespace

void RunnerPopUpUI::onEnter() {
    BasePopUpUI::onEnter();
    clearContent();
    buildContent();
}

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

hop::Sprite* RunnerPopUpUI::addPicture(const std::string& frame, const hop::Vec2& anchor, float fx, float fy) {
    hop::Sprite* sprite = hop::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        hop::log("RunnerPopUpUI: no picture [%s]", frame.c_str());
        return nullptr;
    }
    const hop::Size size = visibleSize();
    sprite->setAnchorPoint(anchor);
    sprite->setScale(getScale());
    sprite->setPosition(hop::Vec2(fx * size.width, fy * size.height));
    getContentRoot()->addChild(sprite);
    return sprite;
}

hop::Sprite* RunnerPopUpUI::addPanel(const char* key) {
    hop::Sprite* panel = addPicture(UtilityHelper::getLocalString(key), hop::Vec2(0.5f, 0.5f), 0.5f, 0.5f);
    setContentPanel(panel);
    return panel;
}

hop::ImageButton* RunnerPopUpUI::addButton(const std::string& normal, const std::string& pressed,
                                           const hop::Vec2& position, std::function<void()> handler) {
    hop::ImageButton* button =
        hop::ImageButton::create(normal, pressed, std::string(), hop::TextureSource::SpriteFrame);
    if (!button) return nullptr;
    button->setScale(getScale());
    button->setPosition(position);
    bindButton(button, std::move(handler));
    getContentRoot()->addChild(button, 1);
    return button;
}

std::array<hop::ImageButton*, 3> RunnerPopUpUI::addButtonRow(float fx, float fy, const RowButton (&buttons)[3]) {
    const hop::Size size = visibleSize();
    const float s = getScale();
    const float x = fx * size.width;
    const float y = fy * size.height;
    std::array<hop::ImageButton*, 3> made{};
    auto width = [s](const hop::ImageButton* button) { return button ? button->getContentSize().width * s : 0.0f; };
    made[0] = addButton(buttons[0].normal, buttons[0].pressed, hop::Vec2(x, y), buttons[0].handler);
    made[1] = addButton(buttons[1].normal, buttons[1].pressed, hop::Vec2(x + width(made[0]) + 35.0f * s, y),
                        buttons[1].handler);
    made[2] = addButton(buttons[2].normal, buttons[2].pressed, hop::Vec2(x + 2.0f * width(made[1]) + 70.0f * s, y),
                        buttons[2].handler);
    return made;
}

hop::BitmapLabel* RunnerPopUpUI::addNumber(int value, float fx, float fy) {
    hop::BitmapLabel* label = hop::BitmapLabel::create(UtilityHelper::getLocalString("FONT_NUMBER"),
                                                       std::to_string(value), hop::TextAlignment::Left);
    if (!label) return nullptr;
    const hop::Size size = visibleSize();
    label->setAnchorPoint(hop::Vec2(0.0f, 0.5f));
    label->setScale(getScale());
    label->setPosition(hop::Vec2(fx * size.width, fy * size.height));
    getContentRoot()->addChild(label, 1);
    return label;
}
