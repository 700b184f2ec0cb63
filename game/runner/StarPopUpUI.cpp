// The start panel of the runner.
#include "runner/StarPopUpUI.h"

#include "core/GameConstants.h"
#include "core/StoredCounter.h"
#include "core/UtilityHelper.h"
#include "ui/ScreenLayout.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"  // parseLeadingInt
#include "engine/scene2d/BitmapLabel.h"
#include "engine/ui/ImageButton.h"

#include <string>

namespace {

// Shows the stored gold, hearts and best level beside two buttons, and turns a press into the
// start of a run. onPlayGame and onResumeGame just note the choice in m_isContinue and have
// UIManager slide the popup out. onHidePop, given to hidePopUp as its callback, then writes the
// starting level, takes the hearts for a continued game and calls startRun. Between onEnter and
// onExit two custom events refresh the gold and heart labels from the store. setStartRun has to be
// called before a button is pressed, or no run follows the slide-out.
constexpr float kButtonScale = 1.2f;

// The store keeps numbers as text; the first fill of the labels and their later refreshes both
// read through here, so they parse alike.
int storedInt(const char* key) { return hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(key)); }

}  // namespace

StarPopUpUI* StarPopUpUI::create() {
    return hop::createAutoreleased(new StarPopUpUI(), [](StarPopUpUI* popup) { return popup->init(); });
}

void StarPopUpUI::onEnter() {
    hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
    // The lambdas hold a bare this, so the listeners must not outlive the panel's time on stage;
    // onExit takes them off again.
    events->addCustomEventListener(EVENT_START_GOLD_CHANGE, [this](hop::EventCustom*) { onGoldChange(); });
    events->addCustomEventListener(EVENT_START_HEART_CHANGE, [this](hop::EventCustom*) { onHeartChange(); });
    RunnerPopUpUI::onEnter();
}

void StarPopUpUI::onExit() {
    hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
    // Removal goes by event name, so another listener registered under either name would go too.
    events->removeCustomEventListeners(EVENT_START_GOLD_CHANGE);
    events->removeCustomEventListeners(EVENT_START_HEART_CHANGE);
    RunnerPopUpUI::onExit();
}

void StarPopUpUI::buildContent() {
    const hop::Vec2 middleLeft(0.0f, 0.5f);
    m_panel = addPanel("UI_START_PANEL");
    addPicture("ui_gold.png", middleLeft, 0.3f, 0.6f);
    addPicture("ui_heart.png", middleLeft, 0.3f, 0.54f);
    addPicture(UtilityHelper::getLocalString("UI_GAME_BEST_TV"), middleLeft, 0.3f, 0.48f);
    // The numbers end a little inside the panel's frame, right-aligned, and shrink rather than
    // reach it: six digits of gold ran past the panel when they started at a fixed left edge.
    const hop::Size size = hop::Director::getInstance()->getVisibleSize();
    const float s = getScale();
    const float right = getPanelInnerRight() - 12.0f * ScreenLayout::visible().s;
    // Room from the middle of the screen to the right limit: 720 wide with right at 560 leaves
    // 200. Kept in a member because onGoldChange and onHeartChange fit later numbers into the same
    // width.
    m_numberWidth = right - 0.5f * size.width;
    m_goldLabel = addNumberRightAligned(storedInt(KEY_USER_GOLD_NUM), right, 0.6f, m_numberWidth);
    m_heartLabel = addNumberRightAligned(storedInt(KEY_USER_HEART_NUM), right, 0.54f, m_numberWidth);
    m_bestLabel = addNumberRightAligned(storedInt(KEY_MAX_REACH_DIFFICULT_LEVEL), right, 0.48f, m_numberWidth);

    const float y = 0.38f * size.height;
    // These x positions are provisional; the final ones need the widths of both buttons and are
    // set below.
    m_newGameButton = addButton(UtilityHelper::getLocalString("UI_START_BTN_NEW"), std::string(),
                                hop::Vec2(0.38f * size.width, y), [this] { onPlayGame(); });
    m_continueButton = addButton(UtilityHelper::getLocalString("UI_START_BTN_CONTINUE"), std::string(),
                                 hop::Vec2(0.62f * size.width, y), [this] { onResumeGame(); });
    // The two buttons side by side, centred in the panel with a gap between them.
    const float scale = kButtonScale * s;
    const float n = m_newGameButton ? m_newGameButton->getContentSize().width * scale : 0.0f;
    const float c = m_continueButton ? m_continueButton->getContentSize().width * scale : 0.0f;
    const float gap = 24.0f * ScreenLayout::visible().s;
    // Example: width 1000, n 200, c 240 and gap 24 make 464 in all, so left is 268. The centres
    // land at 368 and 612, and the row ends at 732.
    const float left = 0.5f * size.width - (n + gap + c) * 0.5f;
    if (m_newGameButton) m_newGameButton->setPosition(hop::Vec2(left + n * 0.5f, y));
    if (m_continueButton) m_continueButton->setPosition(hop::Vec2(left + n + gap + c * 0.5f, y));
    for (hop::ImageButton* button : {m_newGameButton, m_continueButton}) {
        if (button) button->setScale(scale);
    }
}

void StarPopUpUI::onPlayGame() {
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    m_isContinue = false;
    ui->hidePopUp(true, [this] { onHidePop(); });
}

void StarPopUpUI::onResumeGame() {
    hop::log("onResumeGame");
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    // This is just a gate: no heart is taken yet. With 4 hearts the shop opens and the panel
    // stays; with 5 the panel slides out and onHidePop does the paying.
    if (getStoredHearts() < kContinueHearts) {
        hop::log("Shop");
        openHeartShop();
        return;
    }
    m_isContinue = true;
    ui->hidePopUp(true, [this] { onHidePop(); });
}

void StarPopUpUI::startRun() {
    // A copy: starting the run may take the panel down with the scene it is in.
    const std::function<void()> start = m_startRun;
    if (start) {
        start();
    } else {
        hop::log("StarPopUpUI: nothing was given to start the run with");
    }
}

void StarPopUpUI::onHidePop() {
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MENU_HIDE_MODE_BTN);
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    if (m_isContinue) {
        bool paid = false;
        {
            // Paid and delivered together, the hearts read inside the same transaction: a crash
            // between the writes loses neither, and hearts spent elsewhere meanwhile are seen.
            hop::KeyValueStore::WriteGroup group(store);
            paid = StoredCounter::spend(KEY_USER_HEART_NUM, kContinueHearts);
            // Must be written before startRun, as the run begins at this level. With a best level
            // of "12" a paid continue stores "12"; a failed payment stores "0" and the run still
            // starts.
            store.setString(KEY_LAST_REACH_DIFFICULT_LEVEL, paid ? store.getString(KEY_MAX_REACH_DIFFICULT_LEVEL) : "0");
        }
        if (!paid) hop::log("StarPopUpUI: the hearts to continue are gone; a new game starts");
        startRun();
        m_isContinue = false;
    } else {
        store.setString(KEY_LAST_REACH_DIFFICULT_LEVEL, "0");
        startRun();
    }
}

void StarPopUpUI::onGoldChange() {
    hop::log("StarPopUpUI::onGoldChange");
    // The event brings no amount: the label is read back from the store, so whoever sends it must
    // have stored the new value first.
    setNumber(m_goldLabel, storedInt(KEY_USER_GOLD_NUM), m_numberWidth);
}

void StarPopUpUI::onHeartChange() {
    hop::log("StarPopUpUI::onHeartChange");
    setNumber(m_heartLabel, storedInt(KEY_USER_HEART_NUM), m_numberWidth);
}
