// What the maze popups share.
#include "maze/GroundPopUpUI.h"

#include "core/GameConstants.h"
#include "core/UtilityHelper.h"
#include "maze/GameController.h"
#include "maze/LevelsManager.h"
#include "ui/ScreenLayout.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/Sprite.h"
#include "engine/ui/ImageButton.h"

#include <algorithm>

namespace {

float layoutScale() { return ScreenLayout::visible().s; }

}  // namespace

int GroundPopUpUI::getRebuildLevel() {
    const int stored = hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(KEY_USER_MAZE_LEVEL));
    return std::max(0, std::min(stored, LevelsManager::getInstance()->getMaxLevels() - 1));
}

bool GroundPopUpUI::isFromRun() {
    return GameController::getInstance()->getMazeMode() == GameController::MAZE_MODE_RUN;
}

void GroundPopUpUI::leaveMaze() {
    if (isFromRun()) {
        GameController::getInstance()->switchToRainbowRun();
    } else {
        GameController::getInstance()->switchToMenu();
    }
}

void GroundPopUpUI::retryLevelOrReturn() {
    if (isFromRun()) {
        GameController::getInstance()->switchToRainbowRun();
    } else {
        GameController::getInstance()->changeToMap(false, getRebuildLevel());
    }
}

void GroundPopUpUI::onEnter() {
    BasePopUpUI::onEnter();
    clearContent();
    buildContent();
}

void GroundPopUpUI::onExit() { BasePopUpUI::onExit(); }

void GroundPopUpUI::placeAt(hop::Node* node, float fx, float fy) const {
    const hop::Size size = hop::Director::getInstance()->getVisibleSize();
    node->setPosition(hop::Vec2(fx * size.width, fy * size.height));
}

hop::Sprite* GroundPopUpUI::addPicture(const std::string& frame, float fx, float fy) {
    hop::Sprite* sprite = hop::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        hop::log("GroundPopUpUI: no picture [%s]", frame.c_str());
        return nullptr;
    }
    sprite->setScale(layoutScale());
    placeAt(sprite, fx, fy);
    getContentRoot()->addChild(sprite);
    return sprite;
}

hop::Sprite* GroundPopUpUI::addPanel(const char* key) {
    hop::Sprite* panel = addPicture(UtilityHelper::getLocalString(key), 0.5f, 0.5f);
    setContentPanel(panel);
    return panel;
}

hop::ImageButton* GroundPopUpUI::addButton(const char* key, float fx, float fy, std::function<void()> handler) {
    hop::ImageButton* button = hop::ImageButton::create(UtilityHelper::getLocalString(key), std::string(),
                                                        std::string(), hop::TextureSource::SpriteFrame);
    if (!button) return nullptr;
    button->setScale(layoutScale());
    placeAt(button, fx, fy);
    button->addClickEventListener([guarded = guardButton(std::move(handler))](hop::Widget*) { guarded(); });
    getContentRoot()->addChild(button, 1);
    return button;
}

hop::BitmapLabel* GroundPopUpUI::addNumber(int value, float fx, float fy) {
    hop::BitmapLabel* label = hop::BitmapLabel::create(UtilityHelper::getLocalString("FONT_NUMBER"), std::to_string(value),
                                                       hop::TextAlignment::Right);
    if (!label) return nullptr;
    label->setAnchorPoint(hop::Vec2(1.0f, 0.5f));
    label->setScale(layoutScale());
    placeAt(label, fx, fy);
    getContentRoot()->addChild(label, 1);
    return label;
}

void GroundPopUpUI::close(std::function<void()> callback) { UIManager::getInstance()->hidePopUp(true, std::move(callback)); }
