// The rainbow skill button of the runner HUD.
#include "runner/SkillButton.h"

#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "effects/HueSprite.h"
#include "runner/RunController.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Touch.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"  // parseLeadingInt
#include "engine/scene2d/ProgressTimer.h"
#include "engine/scene2d/Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kGrowSeconds = 0.5f;
constexpr float kStartScale = 0.3f;
constexpr uint8_t kRingOpacity = 200;
constexpr float kRingDegreesPerSecond = 180.0f;
// The ring and the charge around the face are a tenth wider than the face, all three centred on
// the button's place, so that at the ready scale the whole ring shows on the screen.
constexpr float kRingOverFace = 1.1f;

// The charge moves in steps of a ten-thousandth: 0.2 is not exact in binary, and 125 plain float
// steps of it from 100 stop just above 75, one forward hop short of ready.
float roundCharge(float value) { return std::round(value * 10000.0f) / 10000.0f; }

// A charge as the store can hold it: stored text too large for a float reads as infinity, and
// "inf" written back would read as 0 next time; the charge never goes above full anyway.
float storableCharge(float value) {
    if (std::isnan(value)) return SkillButton::kFullValue;
    return std::max(-std::numeric_limits<float>::max(), std::min(value, SkillButton::kFullValue));
}

hop::FiniteTimeAction* scaleTo(float scale) {
    return hop::EaseBackInOut::create(hop::ScaleTo::create(kGrowSeconds, scale));
}

}  // namespace

SkillButton* SkillButton::create(const std::string& faceFrame, const std::string& coverFrame,
                                 const std::string& ringFile) {
    return hop::createAutoreleased(new SkillButton(), [&](SkillButton* button) {
        return button->init(faceFrame, coverFrame, ringFile);
    });
}

SkillButton::SkillButton() {
    // A player who never reached level 1 starts every run with a full charge to spend.
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    if (hop::parseLeadingInt(store.getString(KEY_MAX_REACH_DIFFICULT_LEVEL)) != 0) {
        m_value = storableCharge(store.getFloat(KEY_RAINBOW_VALUE));
    }
}

SkillButton::~SkillButton() = default;

bool SkillButton::init(const std::string& faceFrame, const std::string& coverFrame, const std::string& ringFile) {
    if (!hop::Node::init()) return false;
    m_container = hop::Node::create();
    m_face = HueSprite::createWithSpriteFrameName(faceFrame);
    m_ring = hop::Sprite::create(ringFile);
    m_progressSprite = hop::Sprite::create(ringFile);
    m_cover = hop::Sprite::createWithSpriteFrameName(coverFrame);
    if (!m_container || !m_face || !m_ring || !m_progressSprite || !m_cover) {
        hop::logWarning("SkillButton: cannot build the button from [%s], [%s] and [%s]", faceFrame.c_str(),
                 coverFrame.c_str(), ringFile.c_str());
        return false;
    }
    m_progressSprite->setColor(hop::Color3B(0, 0, 0));
    m_progressTimer = hop::ProgressTimer::create(m_progressSprite);
    if (!m_progressTimer) return false;
    m_progressTimer->setReverseDirection(true);
    m_progressTimer->setPercentage(m_value);

    addChild(m_container);
    m_face->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
    const float ringScale = kRingOverFace * m_face->getContentSize().width / m_ring->getContentSize().width;
    m_ring->setScale(ringScale);
    m_progressTimer->setScale(ringScale);
    m_container->addChild(m_face);
    m_ring->setOpacity(kRingOpacity);
    m_ring->runAction(hop::RepeatForever::create(hop::RotateBy::create(1.0f, kRingDegreesPerSecond)));
    m_container->addChild(m_ring);
    m_container->addChild(m_progressTimer);
    m_cover->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
    m_container->addChild(m_cover);

    m_container->setScale(kStartScale);
    m_container->runAction(scaleTo(kRestScale));

    auto* listener = hop::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](hop::Touch* touch, hop::Event* event) { return onTouchBegan(touch, event); };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void SkillButton::saveRainbowValue() {
    hop::KeyValueStore::getInstance().setFloat(KEY_RAINBOW_VALUE, storableCharge(m_value));
}

void SkillButton::onEnter() {
    hop::Node::onEnter();
    hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
    events->addCustomEventListener(EVENT_RAINBOW_COLUMN_VALUE_CHANGE,
                                   [this](hop::EventCustom* event) { onRainbowColumnValueChange(event); });
    events->addCustomEventListener(EVENT_RAINBOW_ROW_VALUE_CHANGE,
                                   [this](hop::EventCustom* event) { onRainbowRowValueChange(event); });
}

void SkillButton::onExit() {
    hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
    events->removeCustomEventListeners(EVENT_RAINBOW_COLUMN_VALUE_CHANGE);
    events->removeCustomEventListeners(EVENT_RAINBOW_ROW_VALUE_CHANGE);
    hop::Node::onExit();
}

// ---- Charge -----------------------------------------------------------------------------------------

void SkillButton::onRainbowColumnValueChange(hop::EventCustom* event) { lowerValue(event, kColumnStep); }

void SkillButton::onRainbowRowValueChange(hop::EventCustom* event) { lowerValue(event, kRowStep); }

void SkillButton::lowerValue(hop::EventCustom* event, float step) {
    if (!event || !m_progressTimer) return;
    m_value = roundCharge(m_value - step);  // no lower bound: the charge keeps falling
    m_progressTimer->setPercentage(m_value);
    if (m_value > kReadyValue || m_ready) return;
    m_ready = true;
    m_container->runAction(scaleTo(kReadyScale));
    m_cover->runAction(hop::EaseSineOut::create(hop::FadeOut::create(kGrowSeconds)));
    GameSound::play("rainbowmodeok.wav");
}

bool SkillButton::onTouchBegan(hop::Touch* touch, hop::Event*) {
    const hop::Vec2 local = m_face->convertToNodeSpace(touch->getLocation());
    const hop::Size size = m_face->getContentSize();
    if (!hop::Rect(0.0f, 0.0f, size.width, size.height).contains(local)) return false;
    press();
    return true;
}

void SkillButton::press() {
    if (!m_ready) return;
    m_value = kFullValue;
    m_progressTimer->setPercentage(m_value);
    m_ready = false;
    m_container->runAction(scaleTo(kRestScale));
    m_cover->runAction(hop::EaseSineOut::create(hop::FadeIn::create(kGrowSeconds)));
    RunController::getInstance()->showRainbow();  // does nothing while the runner is mid-hop
}
