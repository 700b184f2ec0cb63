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

// Builds the win panel for a run or for the menu and leads on from its two buttons. All widgets
// are created first; buildContent then hides or moves those that the maze mode and the stored
// progress rule out. Each button closes the popup with a static function, which builds the next
// level or leaves the maze after the slide out.
GroundWinPopUpUI* GroundWinPopUpUI::create() {
    return hop::createAutoreleased(new GroundWinPopUpUI(), [](GroundWinPopUpUI* p) { return p->init(); });
}

GroundWinPopUpUI::~GroundWinPopUpUI() = default;

void GroundWinPopUpUI::buildContent() {
    GameController* controller = GameController::getInstance();
    addPanel("UI_GROUND_SUC_PANEL");
    // Collected in one array so that the menu layout can hide pictures and numbers together.
    hop::Node* reward[] = {addPicture("ui_gold.png", 0.3f, 0.56f), addPicture("ui_heart.png", 0.3f, 0.48f),
                           addNumber(controller->getCurrentGoldReward(), 0.7f, 0.56f),
                           addNumber(controller->getCurrentHeartReward(), 0.7f, 0.48f)};
    m_nextButton = addButton("UI_GROUND_SUC_NEXT_BTN", 0.5f, 0.55f, [this] { onNext(); });
    setMainButton(m_nextButton, [this] { onNext(); });
    m_backButton = addButton("UI_GROUND_BTN_SUC_BACK", 0.5f, 0.38f, [this] { onBack(); });
    // A run keeps the reward and Back where they were placed, and leaves before the menu layout
    // below.
    if (isFromRun()) {
        if (m_nextButton) m_nextButton->setVisible(false);
        return;
    }
    for (hop::Node* node : reward) {
        if (node) node->setVisible(false);
    }
    if (m_backButton) placeAt(m_backButton, 0.5f, 0.45f);
    const int stored = hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(KEY_USER_MAZE_LEVEL));
    // With 10 levels, a stored 10 means that none is left. Next has to go then, since
    // getRebuildLevel would clamp 10 to 9 and build the last level again.
    if (stored >= LevelsManager::getInstance()->getMaxLevels()) {
        if (m_nextButton) m_nextButton->setVisible(false);
        if (m_backButton) placeAt(m_backButton, 0.5f, 0.5f);
    }
}

void GroundWinPopUpUI::onNext() {
    UIManager::getInstance()->playBtnSound();
    close(&GroundWinPopUpUI::onHideNextPopUpEnd);
}

void GroundWinPopUpUI::onHideNextPopUpEnd() {
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MAZE_CHANAGE_LEVEL);
    GameController::getInstance()->changeToMap(false, getRebuildLevel());
}

void GroundWinPopUpUI::onBack() {
    UIManager::getInstance()->playBtnSound();
    close(&GroundWinPopUpUI::onHideBackPopUpEnd);
}

void GroundWinPopUpUI::onHideBackPopUpEnd() {
    leaveMaze();
}
