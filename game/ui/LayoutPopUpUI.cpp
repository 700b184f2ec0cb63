// What the popups of both modes share.
#include "ui/LayoutPopUpUI.h"

#include "core/UtilityHelper.h"
#include "ui/ScreenLayout.h"

#include "engine/core/Log.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/Sprite.h"
#include "engine/ui/ImageButton.h"

// Builds a popup's content from sprite frames afresh on each entry: onEnter empties the content
// root, then the subclass's buildContent fills it through the helpers here. They read the screen's
// size at each call, so a changed size shows at the next entry. Node pointers a subclass keeps
// from an earlier build are stale after the clearing and must be set again. The helpers return
// null for a part that cannot be made, so results need a test before use.
void LayoutPopUpUI::onEnter() {
    BasePopUpUI::onEnter();
    clearContent();
    buildContent();
}

hop::Vec2 LayoutPopUpUI::screenPoint(float fx, float fy) {
    const ScreenLayout layout = ScreenLayout::visible();
    return hop::Vec2(fx * layout.W, fy * layout.H);
}

hop::Sprite* LayoutPopUpUI::addPicture(const std::string& frame, const hop::Vec2& anchor, float fx, float fy) {
    hop::Sprite* sprite = hop::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        hop::log("%s: no picture [%s]", m_name, frame.c_str());
        return nullptr;
    }
    sprite->setAnchorPoint(anchor);
    sprite->setScale(ScreenLayout::visible().s);
    sprite->setPosition(screenPoint(fx, fy));
    getContentRoot()->addChild(sprite);
    return sprite;
}

hop::Sprite* LayoutPopUpUI::addPanel(const char* key) {
    hop::Sprite* panel = addPicture(UtilityHelper::getLocalString(key), hop::Vec2(0.5f, 0.5f), 0.5f, 0.5f);
    setContentPanel(panel);
    return panel;
}

// The position is a point, not a fraction as in addPicture: screenPoint(0.5f, 0.2f) gives (320,
// 200) on a 640 x 1000 screen. Order 1 keeps the button above the pictures.
hop::ImageButton* LayoutPopUpUI::addButton(const std::string& normal, const std::string& pressed,
                                           const hop::Vec2& position, std::function<void()> handler) {
    hop::ImageButton* button =
        hop::ImageButton::create(normal, pressed, std::string(), hop::TextureSource::SpriteFrame);
    if (!button) return nullptr;
    button->setScale(ScreenLayout::visible().s);
    button->setPosition(position);
    bindButton(button, std::move(handler));
    getContentRoot()->addChild(button, 1);
    return button;
}

hop::BitmapLabel* LayoutPopUpUI::addNumber(int value, const hop::Vec2& anchor, float fx, float fy) {
    // The text is aligned to the side it is anchored on: anchor x 1 gives right, 0 left and 0.5
    // centre.
    const hop::TextAlignment alignment = anchor.x >= 1.0f  ? hop::TextAlignment::Right
                                         : anchor.x <= 0.0f ? hop::TextAlignment::Left
                                                            : hop::TextAlignment::Center;
    hop::BitmapLabel* label =
        hop::BitmapLabel::create(UtilityHelper::getLocalString("FONT_NUMBER"), std::to_string(value), alignment);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setScale(ScreenLayout::visible().s);
    label->setPosition(screenPoint(fx, fy));
    getContentRoot()->addChild(label, 1);
    return label;
}
