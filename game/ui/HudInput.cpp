// Input the two HUDs share: an overlay a touch dismisses, the back key, and the custom events a
// HUD listens to while it is on screen, each named once with its method.
#include "ui/HudInput.h"

#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"

#include <utility>

void HudInput::dismissOnTouch(hop::Node* overlay, bool* showing) {
    if (!overlay || !showing) return;
    auto* touch = hop::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [overlay, showing](hop::Touch*, hop::Event*) {
        if (!*showing) return false;
        UIManager::getInstance()->playBtnSound();
        *showing = false;
        overlay->setVisible(false);
        return true;
    };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, overlay);
}

void HudInput::listenForKeys(hop::Node* layer, std::function<void(hop::KeyCode, hop::Event*)> onReleased) {
    auto* keys = hop::EventListenerKeyboard::create();
    keys->onKeyReleased = std::move(onReleased);
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
}

void HudInput::addCustomListener(const char* name, std::function<void()> handler) {
    hop::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        name, [handler = std::move(handler)](hop::EventCustom*) { handler(); });
}

void HudInput::removeCustomListener(const char* name) {
    hop::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(name);
}
