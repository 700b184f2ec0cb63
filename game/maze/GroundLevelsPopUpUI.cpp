// The level select.
#include "maze/GroundLevelsPopUpUI.h"

#include "core/UtilityHelper.h"
#include "maze/GameController.h"
#include "maze/MazeStars.h"
#include "ui/ScreenLayout.h"
#include "ui/UIManager.h"

#include "engine/core/Log.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/Sprite.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

// In the 640-wide layout unit: the list inside the levels panel, one row of tiles per item.
constexpr float kListWidth = 520.0f;
constexpr float kListHeight = 700.0f;
// Also the unit of the opening scroll in buildContent, so the rows and that offset must keep using
// the same height. A 700-high list shows four full rows and part of a fifth.
constexpr float kRowHeight = 150.0f;

}  // namespace

GroundLevelsPopUpUI* GroundLevelsPopUpUI::create() {
    return hop::createAutoreleased(new GroundLevelsPopUpUI(), [](GroundLevelsPopUpUI* p) { return p->init(); });
}

GroundLevelsPopUpUI::~GroundLevelsPopUpUI() = default;

// Empties the tile list before addRow refills it from level 0, because a tile's index in m_tiles
// is its level number.
void GroundLevelsPopUpUI::buildContent() {
    m_tiles.clear();
    m_list = nullptr;
    addPanel("UI_GROUND_LEVELS_PANEL");
    const ScreenLayout layout = ScreenLayout::visible();
    const float s = layout.s;
    m_list = hop::ListView::create();
    m_list->setDirection(hop::ListView::Direction::Vertical);
    m_list->setGravity(hop::ListView::Gravity::CenterHorizontal);
    m_list->setContentSize(hop::Size(kListWidth, kListHeight));
    m_list->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
    // The size, rows and scroll offset stay in layout units and the scale brings them to the
    // screen. The position below lies outside that scale, so its 10-unit shift is multiplied by s
    // itself.
    m_list->setScale(s);
    m_list->setPosition(screenPoint(0.5f, 0.5f) + hop::Vec2(0.0f, -10.0f * s));
    m_list->setTouchEnabled(true);
    m_list->setBounceEnabled(true);
    m_list->setClippingEnabled(true);
    getContentRoot()->addChild(m_list, 1);

    const int reached = GameController::getInstance()->getReachedLevel();
    const std::map<int, int> stars = MazeStars::readBest();
    // The level reached is included, so even at level 0 there is one row. The last row may be
    // shorter than kColumns.
    for (int first = 0; first <= reached; first += kColumns) addRow(first, std::min(first + kColumns - 1, reached), reached, stars);
    // The level reached is in sight when the list opens.
    const float reachedRowTop = static_cast<float>(reached / kColumns) * kRowHeight;
    // Scrolls just far enough to put the reached row at the bottom edge. Row index 5 starts at
    // 750, which is 200 past 700 - 150, giving -200; row index 3 starts at 450, so the list stays
    // at the top.
    m_list->setScrollOffset(-std::max(0.0f, reachedRowTop - (kListHeight - kRowHeight)));

    addButton("UI_GROUND_BTN_SUC_BACK", 0.5f, 0.17f, [this] { onBack(); });
}

// Appends one entry to m_tiles per level, so rows must be added in ascending order without gaps.
void GroundLevelsPopUpUI::addRow(int first, int last, int reached, const std::map<int, int>& stars) {
    hop::Layout* row = hop::Layout::create();
    row->setContentSize(hop::Size(kListWidth, kRowHeight));
    const float step = kListWidth / kColumns;
    const std::string font = UtilityHelper::getLocalString("FONT_NUMBER");
    for (int level = first; level <= last; ++level) {
        const char* frame = level == reached ? "level_tile_current.png" : "level_tile.png";
        hop::ImageButton* tile = hop::ImageButton::create(frame, std::string(), std::string(), hop::TextureSource::SpriteFrame);
        if (!tile) {
            hop::log("GroundLevelsPopUpUI: no picture [%s]", frame);
            // The null holds this level's place; without it the later tiles would answer to the
            // wrong level.
            m_tiles.push_back(nullptr);
            continue;
        }
        const float x = step * (static_cast<float>(level - first) + 0.5f);
        tile->setPosition(hop::Vec2(x, kRowHeight * 0.58f));
        // Guarded: a second tap while the popup slides out builds nothing more.
        tile->addClickEventListener([guarded = guardButton([this, level] { onLevel(level); })](hop::Widget*) { guarded(); });
        row->addChild(tile);
        m_tiles.push_back(tile);
        const hop::Size size = tile->getContentSize();
        // Levels count from 0 but are shown from 1.
        if (hop::BitmapLabel* number = hop::BitmapLabel::create(font, std::to_string(level + 1))) {
            number->setAnchorPoint(hop::Vec2(0.5f, 0.5f));
            number->setScale(0.8f);
            number->setPosition(hop::Vec2(size.width * 0.5f, size.height * 0.55f));
            tile->addChild(number);
        }
        auto it = stars.find(level);
        // A level with no stored result shows three empty stars.
        const int earned = it == stars.end() ? 0 : it->second;
        for (int i = 0; i < 3; ++i) {
            hop::Sprite* star = hop::Sprite::createWithSpriteFrameName(i < earned ? "star_gold.png" : "star_empty.png");
            if (!star) continue;
            star->setScale(0.36f);
            // Placed in the row's coordinates, at x - 28, x and x + 28 around the tile's centre.
            star->setPosition(hop::Vec2(x + (static_cast<float>(i) - 1.0f) * 28.0f, kRowHeight * 0.1f));
            row->addChild(star);
        }
    }
    m_list->pushBackCustomItem(row);
}

// Null for a level beyond the one reached, a negative one, or a tile whose picture failed to load.
hop::ImageButton* GroundLevelsPopUpUI::getTile(int level) const {
    return level >= 0 && level < static_cast<int>(m_tiles.size()) ? m_tiles[level] : nullptr;
}

void GroundLevelsPopUpUI::onLevel(int level) {
    UIManager::getInstance()->playBtnSound();
    // The callback captures the level alone, not the popup, so it needs nothing from the popup
    // when it runs.
    close([level] { GameController::getInstance()->playLevel(level); });
}

void GroundLevelsPopUpUI::onBack() {
    UIManager::getInstance()->playBtnSound();
    close(nullptr);
}
