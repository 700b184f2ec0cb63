// What the maze popups share.
#include "maze/GroundPopUpUI.h"

#include "core/GameConstants.h"
#include "core/UtilityHelper.h"
#include "maze/GameController.h"
#include "maze/LevelsManager.h"
#include "ui/UIManager.h"

#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"

#include <algorithm>

// Carries out the maze popups' choices and places their widgets at fractions of the screen. A
// popup passes a static function to close; once the slide out ends, that function asks the
// controller's maze mode and leads to the run, the menu or a rebuilt level. The level comes from
// the stored progress, read afresh on each call.
int GroundPopUpUI::getRebuildLevel() {
    const int stored = hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(KEY_USER_MAZE_LEVEL));
    // With 10 levels a stored 10 gives 9. The outer max has to come last: an empty catalogue makes
    // the upper bound -1, which it turns into 0.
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

void GroundPopUpUI::placeAt(hop::Node* node, float fx, float fy) const { node->setPosition(screenPoint(fx, fy)); }

hop::Sprite* GroundPopUpUI::addPicture(const std::string& frame, float fx, float fy) {
    return addPicture(frame, hop::Vec2(0.5f, 0.5f), fx, fy);
}

hop::ImageButton* GroundPopUpUI::addButton(const char* key, float fx, float fy, std::function<void()> handler) {
    // The key is first turned into its localised text, which the shared layout takes as the
    // picture.
    return LayoutPopUpUI::addButton(UtilityHelper::getLocalString(key), std::string(), screenPoint(fx, fy),
                                    std::move(handler));
}

hop::BitmapLabel* GroundPopUpUI::addNumber(int value, float fx, float fy) {
    return LayoutPopUpUI::addNumber(value, hop::Vec2(1.0f, 0.5f), fx, fy);
}

void GroundPopUpUI::close(std::function<void()> callback) { UIManager::getInstance()->hidePopUp(true, std::move(callback)); }
