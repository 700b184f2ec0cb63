// The base of every popup: the darkening mask, the slide in and out, and the touch blocking.
#include "ui/BasePopUpUI.h"

#include "ui/UIManager.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/ui/Widget.h"

#include <vector>

// Keeps a popup's content on one node, the content root, and runs the slides and their follow-up
// steps as actions on it. showPopUp raises m_shown, which lets touches be claimed, and hidePopUp
// raises m_hiding, which nothing here lowers again, so one popup object goes through one hide.
// Button handlers pass through guardButton, which reads that flag at the moment of the press. init
// must have succeeded before a show or hide, since both use the content root unchecked.
BasePopUpUI* BasePopUpUI::create() {
    return hop::createAutoreleased(new BasePopUpUI(), [](BasePopUpUI* popup) { return popup->init(); });
}

bool BasePopUpUI::init() {
    if (!hop::Layer::init()) return false;
    hop::Size visible = hop::Director::getInstance()->getVisibleSize();
    m_maskLayer = hop::Layer::create();
    addChild(m_maskLayer, 1);
    m_colorLayer = hop::LayerColor::create(hop::Color4B(0, 0, 0, 150), visible.width, visible.height);
    m_maskLayer->addChild(m_colorLayer);

    // Registered on the mask layer: a popup drawn above another hears the touch first.
    auto* listener = hop::EventListenerTouchOneByOne::create();
    // Swallowing applies only to touches that onTouchBegan claims by returning true, so a popup
    // that isn't shown lets them through.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](hop::Touch* touch, hop::Event* event) { return onTouchBegan(touch, event); };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, m_maskLayer);

    m_contentRoot = hop::Layer::create();
    addChild(m_contentRoot, 2, kContentTag);
    return true;
}

// Gives a point one full screen away from the origin: with a visible size of 1280 x 720, the right
// start is (1280, 0) and the top start (0, 720).
hop::Vec2 BasePopUpUI::getSlideStart(Popup_Show show) {
    hop::Size visible = hop::Director::getInstance()->getVisibleSize();
    return show == SHOW_FROM_RIGHT ? hop::Vec2(visible.width, 0.0f) : hop::Vec2(0.0f, visible.height);
}

bool BasePopUpUI::onTouchBegan(hop::Touch* touch, hop::Event*) {
    if (!m_shown) return false;
    bool inside = false;
    // The bounding box is in the parent's space, so the touch is converted to that space and the
    // test follows the content while it slides. With no panel, or a detached one, every touch
    // counts as outside.
    if (m_contentPanel && m_contentPanel->getParent()) {
        hop::Vec2 local = m_contentPanel->getParent()->convertToNodeSpace(touch->getLocation());
        inside = m_contentPanel->getBoundingBox().contains(local);
    }
    if (!inside) UIManager::getInstance()->hideBlank();
    return true;
}

void BasePopUpUI::showPopUp(bool animated, const hop::Vec2& position, Popup_Show show,
                            std::function<void()> callback) {
    m_shown = true;
    m_showPosition = position;
    m_showKind = show;
    if (!animated) {
        m_contentRoot->setPosition(position);
        // Through an action, so the callback runs on the next action step and not inside this call.
        if (callback) m_contentRoot->runAction(hop::CallFunction::create(std::move(callback)));
        return;
    }
    // MoveTo starts from wherever the node is, so the start point must be set before the action
    // runs.
    m_contentRoot->setPosition(getSlideStart(show));
    std::vector<hop::FiniteTimeAction*> steps{
        hop::EaseBackOut::create(hop::MoveTo::create(kSlideSeconds, position))};
    if (callback) steps.push_back(hop::CallFunction::create(std::move(callback)));
    m_contentRoot->runAction(hop::Sequence::create(steps));
}

void BasePopUpUI::hidePopUp(bool animated, std::function<void()> callback) {
    // The callback of a repeated call is dropped, not queued.
    if (m_hiding) return;
    m_hiding = true;
    if (!animated) {
        onHidePopUpEnd();
        UIManager::getInstance()->removePopUp(true, this);
        return;
    }
    std::vector<hop::FiniteTimeAction*> steps{
        hop::EaseBackIn::create(hop::MoveTo::create(kSlideSeconds, getSlideStart(m_showKind))),
        hop::CallFunction::create([this]() { onHidePopUpEnd(); })};
    if (callback) steps.push_back(hop::CallFunction::create(std::move(callback)));
    // Removal goes last because the steps before it still use this popup.
    steps.push_back(hop::CallFunction::create([this]() { UIManager::getInstance()->removePopUp(true, this); }));
    m_contentRoot->runAction(hop::Sequence::create(steps));
}

// An override must call this one too, or m_shown stays true and the popup goes on claiming
// touches.
void BasePopUpUI::onHidePopUpEnd() {
    m_shown = false;
    m_contentRoot->setPosition(m_showPosition);
}

std::function<void()> BasePopUpUI::guardButton(std::function<void()> handler) {
    // The popup outlives its buttons (they are in its content root), so `this` is valid whenever
    // a button of it can call.
    return [this, handler = std::move(handler)]() {
        if (m_hiding || !handler) return;
        handler();
    };
}

// A null button clears the handler as well, so pressMainButton then returns false.
void BasePopUpUI::setMainButton(hop::Widget* button, std::function<void()> handler) {
    m_mainButton = button;
    m_mainHandler = button ? guardButton(std::move(handler)) : nullptr;
}

bool BasePopUpUI::pressMainButton() {
    if (!m_shown || m_hiding || !m_mainButton || !m_mainHandler) return false;
    if (!m_mainButton->isVisible() || !m_mainButton->isEnabled() || !m_mainButton->getParent()) return false;
    m_mainHandler();
    return true;
}

void BasePopUpUI::bindButton(hop::Widget* button, std::function<void()> handler) {
    if (!button) return;
    button->addClickEventListener([guarded = guardButton(std::move(handler))](hop::Widget*) { guarded(); });
}
