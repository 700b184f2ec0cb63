// The info layer over every mode: gold and hearts, and in the runner the current and best levels.
#include "ui/GameInfoUI.h"

#include "core/GameConstants.h"
#include "core/UtilityHelper.h"
#include "ui/ScreenLayout.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/Sprite.h"

namespace {

// Listened to while the layer is in the running scene, in this order.
const char* const kEvents[] = {EVENT_MAX_DISTANCE_CHANGE, EVENT_GOLD_CHANGE, EVENT_HEART_CHANGE};

// The wallet labels start from the parsed number and later show this raw text; the level labels
// show the raw text from the start.
std::string storedText(const char* key) { return hop::KeyValueStore::getInstance().getString(key); }
int storedInt(const char* key) { return hop::parseLeadingInt(storedText(key)); }

// A null result may go straight to place, which skips it, so init needs no check of its own for
// each picture.
hop::Sprite* picture(const std::string& frameName) {
    hop::Sprite* sprite = hop::Sprite::createWithSpriteFrameName(frameName);
    if (!sprite) hop::log("GameInfoUI: no picture [%s]; left out", frameName.c_str());
    return sprite;
}

hop::BitmapLabel* numberLabel(const std::string& font, const std::string& text) {
    hop::BitmapLabel* label = hop::BitmapLabel::create(font, text);
    if (!label) hop::log("GameInfoUI: no number font [%s]; label left out", font.c_str());
    return label;
}

// Position and anchor are in the parent's space, and the parent holds the node from here on. A
// null node is skipped, which lets init go on without a missing part.
void place(hop::Node* parent, hop::Node* node, hop::Vec2 anchor, hop::Vec2 position, float scale) {
    if (!node) return;
    node->setAnchorPoint(anchor);
    node->setPosition(position);
    node->setScale(scale);
    parent->addChild(node);
}

}  // namespace

// The constructor and init are both protected; they can be used here because this lambda belongs
// to a member function.
GameInfoUI* GameInfoUI::create() {
    return hop::createAutoreleased(new GameInfoUI(), [](GameInfoUI* layer) { return layer->init(); });
}

GameInfoUI::~GameInfoUI() = default;

// Only a failing base init makes this fail. A missing picture or font leaves its member null, and
// the later handlers test for that.
bool GameInfoUI::init() {
    if (!hop::Layer::init()) return false;
    const ScreenLayout layout = ScreenLayout::visible();
    const float W = layout.W, H = layout.H, s = layout.s;
    const hop::Vec2 centre(0.5f, 0.5f), middleLeft(0.0f, 0.5f), middleRight(1.0f, 0.5f);
    const std::string font = UtilityHelper::getLocalString("FONT_NUMBER");

    m_goldIcon = picture("ui_gold.png");
    place(this, m_goldIcon, centre, hop::Vec2(70 * s, 0.95f * H), s);
    // The shown height of the gold icon sets how far down the heart row lies. With s = 1, H = 1000
    // and an icon 60 high, the gold icon is centred at 950 and the heart icon at 950 - 60 - 5 =
    // 885. Without a gold icon the height counts as 0.
    const float g = m_goldIcon ? m_goldIcon->getContentSize().height * s : 0.0f;
    m_goldLabel = numberLabel(font, std::to_string(storedInt(KEY_USER_GOLD_NUM)));
    // Anchored on its left edge, so a longer number grows to the right, away from the icon.
    place(this, m_goldLabel, middleLeft, hop::Vec2(0.15f * W, 0.95f * H + 5 * s), s);
    m_heartIcon = picture("ui_heart.png");
    place(this, m_heartIcon, centre, hop::Vec2(70 * s, 0.95f * H - g - 5 * s), s);
    m_heartLabel = numberLabel(font, std::to_string(storedInt(KEY_USER_HEART_NUM)));
    place(this, m_heartLabel, middleLeft, hop::Vec2(0.15f * W, 0.95f * H - g - 3 * s), s);

    // The two level layers: a caption and the stored level, labels anchored on their right.
    auto levelLayer = [&](const char* caption, hop::Vec2 captionAnchor, hop::Vec2 captionAt, const char* key,
                          hop::Vec2 labelAt, hop::BitmapLabel** label) {
        // Caption and number share a layer of their own, so hiding that layer hides both at once.
        hop::Layer* layer = hop::Layer::create();
        addChild(layer);
        place(layer, picture(UtilityHelper::getLocalString(caption)), captionAnchor, captionAt, s);
        *label = numberLabel(font, storedText(key));
        // Anchored on the right, the level grows to the left. For the best level at W = 640 the
        // caption ends at 396.8 and the number at 460.8, which leaves 64 units for the digits.
        place(layer, *label, middleRight, labelAt, s);
        return layer;
    };
    m_bestLayer = levelLayer("UI_GAME_BEST_TV", middleRight, hop::Vec2(0.62f * W, 0.95f * H),
                             KEY_MAX_REACH_DIFFICULT_LEVEL, hop::Vec2(0.72f * W, 0.948f * H), &m_bestLabel);
    m_currentLayer = levelLayer("UI_GAME_CURRENT_TV", centre, hop::Vec2(0.5f * W, 0.9f * H),
                                KEY_LAST_REACH_DIFFICULT_LEVEL, hop::Vec2(0.72f * W, 0.898f * H), &m_currentLabel);
    return true;
}

// The listeners capture this layer as a plain pointer and are tied to no node, so onExit must
// remove them. An event added here has to be listed in kEvents too, or its listener would outlive
// the layer's time on screen.
void GameInfoUI::onEnter() {
    hop::Layer::onEnter();
    hop::EventDispatcher* dispatcher = hop::Director::getInstance()->getEventDispatcher();
    dispatcher->addCustomEventListener(EVENT_MAX_DISTANCE_CHANGE, [this](hop::EventCustom*) { onMaxDistanceChange(); });
    dispatcher->addCustomEventListener(EVENT_GOLD_CHANGE, [this](hop::EventCustom*) { onGoldChange(); });
    dispatcher->addCustomEventListener(EVENT_HEART_CHANGE, [this](hop::EventCustom*) { onHeartChange(); });
}

void GameInfoUI::onExit() {
    // By name: each of these events has this one listening class.
    hop::EventDispatcher* dispatcher = hop::Director::getInstance()->getEventDispatcher();
    for (const char* name : kEvents) dispatcher->removeCustomEventListeners(name);
    hop::Layer::onExit();
}

void GameInfoUI::setCurrentLayerVisible(bool visible) {
    if (m_bestLayer) m_bestLayer->setVisible(visible);
    if (m_currentLayer) m_currentLayer->setVisible(visible);
}

void GameInfoUI::hopIcon(hop::Sprite* icon) {
    if (!icon) return;
    const float s = ScreenLayout::visible().s;
    icon->runAction(hop::JumpBy::create(0.2f, hop::Vec2(0.0f, 0.0f), 40 * s, 1));
}

// The event's own data is ignored and the store is read again, so a sender must write the new
// value before it dispatches.
void GameInfoUI::onGoldChange() {
    if (m_goldLabel) m_goldLabel->setString(storedText(KEY_USER_GOLD_NUM));
    hopIcon(m_goldIcon);
}

void GameInfoUI::onHeartChange() {
    if (m_heartLabel) m_heartLabel->setString(storedText(KEY_USER_HEART_NUM));
    // The icon is handed out by getHeartIcon and may have been hidden; a hop alone would not show
    // it.
    if (m_heartIcon) m_heartIcon->setVisible(true);
    hopIcon(m_heartIcon);
}

void GameInfoUI::onMaxDistanceChange() {
    if (m_currentLabel) m_currentLabel->setString(storedText(KEY_LAST_REACH_DIFFICULT_LEVEL));
    // Compared as numbers, since as text "10" would sort before "9". With current 7 and best 7 the
    // best label is read again; with current 3 and best 7 it stays as it is.
    if (storedInt(KEY_LAST_REACH_DIFFICULT_LEVEL) >= storedInt(KEY_MAX_REACH_DIFFICULT_LEVEL) && m_bestLabel)
        m_bestLabel->setString(storedText(KEY_MAX_REACH_DIFFICULT_LEVEL));
}
