// Input the two HUDs share: their corner buttons, an overlay a touch dismisses, the back key, and
// the custom events a HUD listens to while it is on screen, each named once with its method.
#include "ui/HudInput.h"

#include "ui/RegionButton.h"
#include "ui/ScreenLayout.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/ui/ImageButton.h"

#include <utility>

namespace {

/// A button of sprite frames that runs a handler on click; null and a log line when a frame is missing.
template <typename Button>
Button* frameButton(const std::string& normal, const std::string& pressed, std::function<void()> handler) {
    // The empty string stands for the disabled picture, which these buttons do without.
    Button* button = Button::create(normal, pressed, std::string(), hop::TextureSource::SpriteFrame);
    if (!button) {
        hop::log("HudInput: no button [%s]", normal.c_str());
        return nullptr;
    }
    // The button keeps its own copy of the handler, moved into the closure. It is called without a
    // test, so callers must not pass an empty function.
    button->addClickEventListener([handler = std::move(handler)](hop::Widget*) { handler(); });
    return button;
}

}  // namespace

HudInput::CornerButtons HudInput::addCornerButtons(hop::Node* hud, const ScreenLayout& layout,
                                                   std::function<void()> onHeartPlus, std::function<void()> onPause,
                                                   std::function<void()> onHelp) {
    const float W = layout.W, H = layout.H, s = layout.s;
    // Skips a missing button, so one absent picture does not stop the others from being placed.
    auto place = [hud, s](hop::Node* node, float x, float y) {
        if (!node) return;
        node->setScale(s);
        node->setPosition(hop::Vec2(x, y));
        hud->addChild(node);
    };
    CornerButtons corners;
    corners.heartPlus = frameButton<RegionButton>("btn_plus_normal.png", "btn_plus_pressed.png", std::move(onHeartPlus));
    place(corners.heartPlus, 25.0f * s, 0.95f * H - 50.0f * s);
    corners.pause = frameButton<hop::ImageButton>("btn_pause_normal.png", "btn_pause_pressed.png", std::move(onPause));
    place(corners.pause, 0.9f * W, 0.93f * H);
    corners.help = frameButton<RegionButton>("ui_question.png", std::string(), std::move(onHelp));
    if (corners.help) {
        // This size is added to the picture's, it does not replace it. With s = 1 and a 50 x 40
        // picture the region is (130, 55), so hitTest takes points up to (180, 95) from the
        // lower-left corner.
        corners.help->setTouchRegionSize(hop::Size(130.0f * s, (corners.help->getContentSize().height + 15.0f) * s));
    }
    place(corners.help, 0.93f * W, 0.03f * H);
    return corners;
}

// The flag is held by pointer and read at each touch, so it must live at least as long as the
// overlay's listener.
void HudInput::dismissOnTouch(hop::Node* overlay, bool* showing) {
    if (!overlay || !showing) return;
    auto* touch = hop::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [overlay, showing](hop::Touch*, hop::Event*) {
        // The flag decides, not the overlay's visibility or the touch's position: a touch anywhere
        // counts. Returning false leaves the touch to the listeners behind.
        if (!*showing) return false;
        UIManager::getInstance()->playBtnSound();
        *showing = false;
        overlay->setVisible(false);
        return true;
    };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, overlay);
}

void HudInput::listenForKeys(hop::Node* layer, std::function<void(hop::KeyCode, hop::Event*)> onReleased,
                             std::function<void(hop::KeyCode, hop::Event*)> onPressed) {
    auto* keys = hop::EventListenerKeyboard::create();
    keys->onKeyReleased = std::move(onReleased);
    // Without a press handler the listener's own default stays in place.
    if (onPressed) keys->onKeyPressed = std::move(onPressed);
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
}

// Tied to no node, unlike the touch and key listeners above: whatever the handler captures must
// stay alive until removeCustomListener is called. Adding the same name twice runs both handlers.
void HudInput::addCustomListener(const char* name, std::function<void()> handler) {
    hop::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        name, [handler = std::move(handler)](hop::EventCustom*) { handler(); });
}

// Works by name alone, so listeners another class added for the same event go too.
void HudInput::removeCustomListener(const char* name) {
    hop::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(name);
}
