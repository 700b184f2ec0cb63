// The win popup.
#include "maze/GroundWinPopUpUI.h"

#include "core/GameConstants.h"
#include "maze/GameController.h"
#include "maze/LevelsManager.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/Sprite.h"
#include "engine/ui/ImageButton.h"

#include <algorithm>

GroundWinPopUpUI* GroundWinPopUpUI::create() {
    return hop::createAutoreleased(new GroundWinPopUpUI(), [](GroundWinPopUpUI* p) { return p->init(); });
}

GroundWinPopUpUI::~GroundWinPopUpUI() = default;

void GroundWinPopUpUI::buildContent() {
    GameController* controller = GameController::getInstance();
    addPanel("UI_GROUND_SUC_PANEL");
    // The stars against the level's shortest record sit under the title in both modes; what
    // follows moves down to make room for them.
    m_shownStars = controller->getLastStars();
    for (int i = 0; i < 3; ++i) addPicture(i < m_shownStars ? "star_gold.png" : "star_empty.png", 0.38f + 0.12f * i, 0.575f);
    hop::Node* reward[] = {addPicture("ui_gold.png", 0.3f, 0.51f), addPicture("ui_heart.png", 0.3f, 0.45f),
                           addNumber(controller->getCurrentGoldReward(), 0.7f, 0.51f),
                           addNumber(controller->getCurrentHeartReward(), 0.7f, 0.45f)};
    m_nextButton = addButton("UI_GROUND_SUC_NEXT_BTN", 0.5f, 0.49f, [this] { onNext(); });
    setMainButton(m_nextButton, [this] { onNext(); });
    m_backButton = addButton("UI_GROUND_BTN_SUC_BACK", 0.5f, 0.395f, [this] { onBack(); });
    if (isFromRun()) {
        if (m_nextButton) m_nextButton->setVisible(false);
        return;
    }
    for (hop::Node* node : reward) {
        if (node) node->setVisible(false);
    }
    if (m_backButton) placeAt(m_backButton, 0.5f, 0.395f);
    const int stored = hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(KEY_USER_MAZE_LEVEL));
    if (stored >= LevelsManager::getInstance()->getMaxLevels()) {
        if (m_nextButton) m_nextButton->setVisible(false);
        if (m_backButton) placeAt(m_backButton, 0.5f, 0.49f);
    }
}

void GroundWinPopUpUI::onNext() {
    UIManager::getInstance()->playBtnSound();
    close(&GroundWinPopUpUI::onHideNextPopUpEnd);
}

void GroundWinPopUpUI::onHideNextPopUpEnd() {
    // The board level is set first, so that the HUD names the level that is about to be built.
    // The level after the one won, but never past the level reached.
    GameController* controller = GameController::getInstance();
    controller->changeToMap(false, std::min(controller->getBoardLevel() + 1, getRebuildLevel()));
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MAZE_CHANAGE_LEVEL);
}

void GroundWinPopUpUI::onBack() {
    UIManager::getInstance()->playBtnSound();
    close(&GroundWinPopUpUI::onHideBackPopUpEnd);
}

void GroundWinPopUpUI::onHideBackPopUpEnd() {
    leaveMaze();
}
