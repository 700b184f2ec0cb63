// The maze HUD.
#include "maze/GroundGameUI.h"

#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "core/NativeBridge.h"
#include "core/StoredCounter.h"
#include "core/UtilityHelper.h"
#include "maze/BoardSolver.h"
#include "maze/GameController.h"
#include "maze/GroundGiveUpPopUpUI.h"
#include "maze/GroundLayer.h"
#include "maze/GroundLevelsPopUpUI.h"
#include "maze/GroundLosePopUpUI.h"
#include "maze/GroundRecordPopUpUI.h"
#include "maze/GroundWinPopUpUI.h"
#include "maze/LevelsManager.h"
#include "maze/MazeStars.h"
#include "ui/HudInput.h"
#include "ui/RegionButton.h"
#include "ui/ScreenLayout.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/Sprite.h"
#include "engine/ui/ImageButton.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Both onEnter and onExit take this table, so an event added here is subscribed and dropped with
// no second edit. Handlers get no data with the event: each one that needs board or level state
// asks GameController for it, so that state must be up to date before the event is dispatched.
const HudInput::EventHandler<GroundGameUI> kEvents[] = {
    {EVENT_VELLOX_WIN, &GroundGameUI::onVelloxWin},
    {EVENT_VELLOX_LOSE, &GroundGameUI::onVelloxLose},
    {EVENT_VELLOX_RECORD_END, &GroundGameUI::onGroundRecordEnd},
    {EVENT_VELLOX_SHOW_ADA, &GroundGameUI::onShowAda},
    {EVENT_MAZE_CHANAGE_LEVEL, &GroundGameUI::onChangeMazeLevel},
    {EVENT_MAZE_STONES_CHANGE, &GroundGameUI::onStonesChange},
};

// Counters are stored as text, so the number is parsed on each read. onHint uses this for its
// price check and writes the remainder back as text.
int storedInt(const char* key) { return hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(key)); }

// A missing frame is logged and comes back as null. Callers test the result or hand it to place,
// which skips null, so the HUD comes up with a gap instead of failing.
hop::Sprite* picture(const std::string& frame) {
    hop::Sprite* sprite = hop::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) hop::log("GroundGameUI: no picture [%s]", frame.c_str());
    return sprite;
}

// The font comes from the local strings, as the picture names do. The result is tested before use
// because a label may not be created.
hop::BitmapLabel* numberLabel(int value) {
    return hop::BitmapLabel::create(UtilityHelper::getLocalString("FONT_NUMBER"), std::to_string(value),
                                    hop::TextAlignment::Right);
}

}  // namespace

// The lambda is written inside a member function because init and the constructor are protected.
GroundGameUI* GroundGameUI::create() {
    return hop::createAutoreleased(new GroundGameUI(), [](GroundGameUI* ui) { return ui->init(); });
}

GroundGameUI::~GroundGameUI() = default;

// Builds the widgets for both modes and then hides the set that does not belong to the current
// one. A missing picture or label is tolerated; init fails when the base layer or the rules
// overlay cannot be made. The level label has to be placed before addPlayButtons, which measures
// from it.
bool GroundGameUI::init() {
    if (!hop::Layer::init()) return false;
    hop::Director* director = hop::Director::getInstance();
    const ScreenLayout layout = ScreenLayout::visible();
    const float W = layout.W, H = layout.H, s = layout.s;
    // Moves the layer's corner to the visible area, so every position below can be a plain
    // fraction of W and H.
    setPosition(director->getVisibleOrigin());
    GameController* controller = GameController::getInstance();
    const bool fromRun = controller->getMazeMode() == GameController::MAZE_MODE_RUN;

    auto place = [this, s](hop::Node* node, float x, float y) {
        if (!node) return;
        node->setScale(s);
        node->setPosition(hop::Vec2(x, y));
        addChild(node);
    };

    // Of the corner buttons, the help button is the one kept, for getHelpButton; the others are
    // reached through their handlers.
    m_helpButton = HudInput::addCornerButtons(
                       this, layout, [this] { onShopBuyHeart(); }, [this] { onGiveUp(); }, [this] { onHelp(); })
                       .help;

    hop::Node* award = picture(UtilityHelper::getLocalString("UI_GROUND_AWARD_TV"));
    place(award, 0.5f * W, 0.23f * H);
    hop::Node* goldIcon = picture("ui_gold.png");
    place(goldIcon, 0.32f * W, 0.16f * H);
    hop::Node* heartIcon = picture("ui_heart.png");
    place(heartIcon, 0.32f * W, 0.065f * H);
    // This is a preview of the reward. Nothing is paid here: onVelloxWin asks the controller again
    // and stores the amounts.
    hop::BitmapLabel* goldReward = numberLabel(controller->getCurrentGoldReward());
    // Anchored at its right edge, so a longer number grows leftwards, towards its icon, and the
    // two rewards stay aligned at 0.71 W.
    if (goldReward) goldReward->setAnchorPoint(hop::Vec2(1.0f, 0.5f));
    place(goldReward, 0.71f * W, 0.165f * H);
    hop::BitmapLabel* heartReward = numberLabel(controller->getCurrentHeartReward());
    if (heartReward) heartReward->setAnchorPoint(hop::Vec2(1.0f, 0.5f));
    place(heartReward, 0.71f * W, 0.067f * H);

    hop::Sprite* caption = picture(UtilityHelper::getLocalString("UI_GROUND_LEVEL_IMG"));
    if (caption) caption->setAnchorPoint(hop::Vec2(0.0f, 0.5f));
    place(caption, 0.38f * W, 0.93f * H);
    // The board level is shown one higher than it is held: level 0 reads as 1. onChangeMazeLevel
    // must add the same 1.
    m_levelLabel = numberLabel(controller->getBoardLevel() + 1);
    // This is the unscaled width, hence the factor s wherever it is used. Without the caption it
    // is 0, and the number starts just after 0.38 W.
    const float captionWidth = caption ? caption->getContentSize().width : 0.0f;
    // The number starts a gap after the caption and grows to the right by its measured width, so
    // "Level 10" and "Level 100" never run into the caption; it shrinks before the pause button.
    if (m_levelLabel) m_levelLabel->setAnchorPoint(hop::Vec2(0.0f, 0.5f));
    place(m_levelLabel, 0.38f * W + captionWidth * s + 12.0f * s, 0.93f * H);
    m_levelScale = s;
    // The room runs from the number's left edge to 50 s before 0.86 W. With W 1000, s 1 and a
    // caption 100 wide, the number starts at 492 and may reach 810, which leaves 318.
    m_levelMaxWidth = 0.86f * W - 50.0f * s - (0.38f * W + captionWidth * s + 12.0f * s);
    // Needed here as well as in addPlayButtons, which refits the label only when the restart
    // button could be made.
    fitLevelLabel();

    // The reward preview belongs to a maze entered from the run. The casts give the list one
    // element type.
    for (hop::Node* node : {award, goldIcon, heartIcon, static_cast<hop::Node*>(goldReward),
                            static_cast<hop::Node*>(heartReward)}) {
        if (node && !fromRun) node->setVisible(false);
    }
    // In a run the level number is hidden, not left out, so onChangeMazeLevel and fitLevelLabel
    // work the same in both modes.
    for (hop::Node* node : {static_cast<hop::Node*>(caption), static_cast<hop::Node*>(m_levelLabel)}) {
        if (node && fromRun) node->setVisible(false);
    }

    addPlayButtons(W, H, s, fromRun);

    // onHelp and onKeyPressed use the overlay without a null test, which is why init gives up when
    // it cannot be created.
    m_rulesOverlay = hop::LayerColor::create(hop::Color4B(0, 0, 0, 150), W, H);
    if (!m_rulesOverlay) return false;
    // The order 10 puts the rules above the widgets, which are added with the default order.
    addChild(m_rulesOverlay, 10);
    // Each pair is a picture key and its height as a fraction of H. The pictures are children of
    // the overlay, so showing or hiding it takes them along.
    for (auto tip : {std::make_pair("UI_GROUND_HANDLE_TIPS", 0.26f), std::make_pair("UI_GROUND_RULE_TIPS", 0.625f)}) {
        if (hop::Sprite* sprite = picture(UtilityHelper::getLocalString(tip.first))) {
            sprite->setScale(s);
            sprite->setPosition(hop::Vec2(0.5f * W, tip.second * H));
            m_rulesOverlay->addChild(sprite);
        }
    }
    // The rules open by themselves at difficulty 1 or below; at higher levels they wait for the
    // help button.
    m_tipsShowing = controller->getDifficultLevel() <= 1;
    m_rulesOverlay->setVisible(m_tipsShowing);

    if (hop::Node* keys = UtilityHelper::createKeysHint(
            "Keys: the arrows or W A S D pick the start cell and Enter starts on it; then they slide  ·  Esc back",
            "按键：方向键或 W A S D 选起点，回车开始；之后它们滑动 · Esc 返回", 30.0f * s, 0.9f * W)) {
        keys->setPosition(hop::Vec2(0.5f * W, 0.08f * H));
        m_rulesOverlay->addChild(keys);
    }
    // Passes the address of m_tipsShowing, so a touch and the handlers of this class work on one
    // flag. The flag and the overlay's visibility must change together.
    HudInput::dismissOnTouch(m_rulesOverlay, &m_tipsShowing);
    // Back acts on release and the other keys act on press. onKeyPressed drops Back for that
    // reason.
    HudInput::listenForKeys(
        this, [this](hop::KeyCode code, hop::Event* event) { onKeyReleased(code, event); },
        [this](hop::KeyCode code, hop::Event* event) { onKeyPressed(code, event); });
    return true;
}

// Shared by the restart and levels buttons. It returns null after logging when the button cannot
// be made, so callers test before measuring it. The handler is moved into the click listener,
// which drops the widget argument.
hop::ImageButton* GroundGameUI::addFrameButton(const std::string& normal, const std::string& pressed, float x,
                                               float y, float s, std::function<void()> handler) {
    hop::ImageButton* button = hop::ImageButton::create(normal, pressed, std::string(), hop::TextureSource::SpriteFrame);
    if (!button) {
        hop::log("GroundGameUI: no button [%s]", normal.c_str());
        return nullptr;
    }
    button->setScale(s);
    button->setPosition(hop::Vec2(x, y));
    button->addClickEventListener([handler = std::move(handler)](hop::Widget*) { handler(); });
    addChild(button);
    return button;
}

// Runs once, from init, after the level label has its position and first width limit.
void GroundGameUI::addPlayButtons(float W, float H, float s, bool fromRun) {
    // Restart beside the give-up button; the stones left and the hint under the top row; the
    // levels in the bottom-left corner (the run's maze has one level and no list).
    m_restartButton = addFrameButton("btn_maze_restart_normal.png", "btn_maze_restart_pressed.png", 0.9f * W - 96.0f * s, 0.93f * H, s, [this] { onRestart(); });
    if (m_restartButton && m_levelLabel) {
        // The level number ends before the restart button, however wide its caption leaves it.
        const float restartLeft = m_restartButton->getPositionX() - 0.5f * m_restartButton->getContentSize().width * s;
        // Takes the tighter of the two limits. With W 1000, s 1 and a button 80 wide, its centre
        // is at 804 and its left edge at 764; less 8 and the label's start at 492, that leaves 264
        // in place of 318.
        m_levelMaxWidth = std::min(m_levelMaxWidth, restartLeft - 8.0f * s - m_levelLabel->getPositionX());
        fitLevelLabel();
    }
    // The caption ends at 0.5 W + 20 s and the count starts at 0.5 W + 34 s. Their anchors face
    // each other, so the gap stays 14 s whatever the caption's or number's width.
    if (hop::Sprite* caption = picture(UtilityHelper::getLocalString("UI_GROUND_STONES_LEFT"))) {
        caption->setAnchorPoint(hop::Vec2(1.0f, 0.5f));
        caption->setScale(s);
        caption->setPosition(hop::Vec2(0.5f * W + 20.0f * s, 0.87f * H));
        addChild(caption);
    }
    m_stonesLabel = hop::BitmapLabel::create(UtilityHelper::getLocalString("FONT_NUMBER"), "0", hop::TextAlignment::Left);
    if (m_stonesLabel) {
        m_stonesLabel->setAnchorPoint(hop::Vec2(0.0f, 0.5f));
        m_stonesLabel->setScale(s * 0.8f);
        m_stonesLabel->setPosition(hop::Vec2(0.5f * W + 34.0f * s, 0.87f * H));
        addChild(m_stonesLabel);
    }
    const std::string hint = UtilityHelper::getLocalString("UI_GROUND_BTN_HINT");
    if (hop::ImageButton* button = hop::ImageButton::create(hint, std::string(), std::string(), hop::TextureSource::SpriteFrame)) {
        button->setScale(s);
        button->setPosition(hop::Vec2(0.5f * W, 0.81f * H));
        button->addClickEventListener([this](hop::Widget*) { onHint(); });
        addChild(button);
        m_hintButton = button;
    } else {
        hop::log("GroundGameUI: no hint button [%s]", hint.c_str());
    }
    if (!fromRun) m_levelsButton = addFrameButton("btn_maze_levels_normal.png", "btn_maze_levels_pressed.png", 0.08f * W, 0.04f * H, s, [this] { onLevels(); });
    // Fills in the count now. The board announces stones when a cell changes, so without this call
    // the label would read 0 until the first one turned.
    onStonesChange();
}

// Listening starts when the layer enters the scene, not in init, and onExit ends it, so no event
// reaches a HUD that is off the stage.
void GroundGameUI::onEnter() {
    hop::Layer::onEnter();
    HudInput::addCustomListeners(this, kEvents);
}

void GroundGameUI::onExit() {
    HudInput::removeCustomListeners(kEvents);
    hop::Layer::onExit();
}

// ---- Buttons --------------------------------------------------------------------------------------

void GroundGameUI::openGiveUp() {
    // Shared by the give-up button and the back key. The click sound is left to onGiveUp, so the
    // back key opens the popup without it.
    UIManager* ui = UIManager::getInstance();
    ui->addPopUp(BasePopUpUI::POPUP_GROUND_GIVEUP);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
}

void GroundGameUI::onGiveUp() {
    UIManager::getInstance()->playBtnSound();
    openGiveUp();
}

void GroundGameUI::onShopBuyHeart() {
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    ShopPopUpUI::addPopUpWithDisplay(ShopPopUpUI::SHOP_HEART);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
}

// Shows the rules but does not toggle them: a second press changes nothing. They are closed by a
// touch on the overlay or by a key in onKeyPressed.
void GroundGameUI::onHelp() {
    UIManager::getInstance()->playBtnSound();
    if (m_tipsShowing) return;
    m_tipsShowing = true;
    m_rulesOverlay->setVisible(true);
}

void GroundGameUI::onRestart() {
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    if (!ui->getPopUpStack().empty()) return;  // a popup decides where play goes
    GameController::getInstance()->restartLevel();
}

// The steps run from check to payment: the board must be at rest, the gold must suffice, a win
// must exist and the arrow must appear. Gold is taken last, so each early return leaves it
// untouched.
void GroundGameUI::onHint() {
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    GroundLayer* board = GameController::getInstance()->getGroundLayer();
    // Refuses during a replay, a slide or a popup. The solver works from a snapshot of the cell
    // types, and these change at the end of a turn, so a moving board would give it a
    // half-finished position.
    if (!board || board->getPlaying() || !board->isAtRest() || !ui->getPopUpStack().empty()) return;
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    const int gold = storedInt(KEY_USER_GOLD_NUM);
    // Exactly the price is enough and leaves 0. With less, the shop opens instead of the hint.
    if (gold < kHintPrice) {
        ShopPopUpUI::addPopUpWithDisplay(ShopPopUpUI::SHOP_NO_GOLD);
        ui->showPopUp(false, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
        return;
    }
    const BoardSolver::Result result = BoardSolver::solve(BoardSolver::snapshotOf(*board));
    hop::log("hint: %d resting states, %s", result.states, result.solvable ? "a win is left" : "no win is left");
    // A solvable result without steps is handled like no win, because front() below needs at least
    // one step.
    if (!result.solvable || result.steps.empty()) {
        NativeBridge::getInstance()->showToast(UtilityHelper::getLocalString("TEXT_NO_WIN_LEFT").c_str());
        if (m_restartButton) {
            const float scale = m_restartButton->getScale();
            // Pulses the restart button as the way out: three rounds of 0.25 s up and 0.25 s down,
            // 1.5 s in all, ending at the scale it had.
            m_restartButton->runAction(hop::Repeat::create(
                hop::Sequence::create({hop::ScaleTo::create(0.25f, scale * 1.25f), hop::ScaleTo::create(0.25f, scale)}), 3));
        }
        return;
    }
    // One step is shown for one payment; the next hint solves again from wherever the board stands
    // then.
    const BoardSolver::Step& next = result.steps.front();
    if (!board->showHint(next.position, next.code)) return;
    store.setString(KEY_USER_GOLD_NUM, std::to_string(gold - kHintPrice));
    // Sent after the new amount is stored, so a listener that reads the store finds the reduced
    // gold.
    hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GOLD_CHANGE);
}

void GroundGameUI::onLevels() {
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    if (!ui->getPopUpStack().empty()) return;
    ui->addPopUp(BasePopUpUI::POPUP_GROUND_LEVELS);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
}

// ---- Events ---------------------------------------------------------------------------------------

void GroundGameUI::onVelloxWin() {
    hop::log("onVelloxWin");
    GameSound::play("vellox_sucess.wav");
    GameController* controller = GameController::getInstance();
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    const int level = controller->getBoardLevel();
    const int stars = MazeStars::starsForWin(level);
    controller->setLastStars(stars);
    hop::log("stars:%d for level %d", stars, level);
    // A menu maze moves progress and stars, and a maze from the run pays gold and hearts. In
    // another mode the function returns without storing anything or opening a popup.
    if (controller->getMazeMode() == GameController::MAZE_MODE_MENU) {
        // The progress and the best stars are written together or not at all.
        hop::KeyValueStore::WriteGroup group(store);
        // Only the level reached moves the progress; an earlier one from the level select does not.
        if (controller->isPayingLevel(level)) {
            // The sum stops at the integer limit instead of wrapping, and then at the number of
            // levels: with 8 levels a stored 7 becomes 8, and a stored 8 stays 8.
            int progress = StoredCounter::saturatingAdd(StoredCounter::read(KEY_USER_MAZE_LEVEL), 1);
            progress = std::min(progress, LevelsManager::getInstance()->getMaxLevels());
            store.setString(KEY_USER_MAZE_LEVEL, std::to_string(progress));
        }
        // Stands outside the paying-level test, so an earlier level played again still hands in
        // its stars.
        MazeStars::storeBest(level, stars);
    } else if (controller->getMazeMode() == GameController::MAZE_MODE_RUN) {
        const int gold = controller->getCurrentGoldReward();
        const int hearts = controller->getCurrentHeartReward();
        hop::log("goldreward:%d,heartReward%d", gold, hearts);
        {
            // Both parts of the reward are written together or not at all.
            hop::KeyValueStore::WriteGroup group(store);
            StoredCounter::add(KEY_USER_GOLD_NUM, gold);
            StoredCounter::add(KEY_USER_HEART_NUM, hearts);
        }
        // The write group's scope has ended by now, so the displays are told after both amounts
        // are written.
        hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
        events->dispatchCustomEvent(EVENT_GOLD_CHANGE);
        events->dispatchCustomEvent(EVENT_HEART_CHANGE);
    } else {
        return;
    }
    UIManager* ui = UIManager::getInstance();
    // The popup comes after the stored results, so whatever the player chooses in it cannot lose
    // them.
    ui->addPopUp(BasePopUpUI::POPUP_GROUND_WIN);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
}

// A loss writes nothing to the store. The callback given to the popup has an empty body.
void GroundGameUI::onVelloxLose() {
    hop::log("onVelloxLose");
    GameSound::play("vellox_failed.wav");
    UIManager* ui = UIManager::getInstance();
    ui->addPopUp(BasePopUpUI::POPUP_GROUND_LOSE);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, [this] { onLosePopupEnd(); }, hop::Vec2(0.0f, 0.0f));
}

// The end of a replay gives no stars, progress or reward, unlike onVelloxWin, even if the replay
// cleared the board.
void GroundGameUI::onGroundRecordEnd() {
    hop::log("onGroundRecordEnd");
    GameSound::play("vellox_sucess.wav");
    UIManager* ui = UIManager::getInstance();
    // A give-up popup opened during the replay would come back over the next board, under this one.
    if (BasePopUpUI* giveUp = ui->getPopUpUI(BasePopUpUI::POPUP_GROUND_GIVEUP)) ui->removePopUp(false, giveUp);
    ui->addPopUp(BasePopUpUI::POPUP_GROUND_RECORD);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
}

void GroundGameUI::onChangeMazeLevel() {
    // The level about to be played, which after the last one is not the stored progress + 1.
    if (m_levelLabel) m_levelLabel->setString(std::to_string(GameController::getInstance()->getBoardLevel() + 1));
    // The new number may be wider, as from 9 to 10, so the scale is worked out again.
    fitLevelLabel();
}

// Starts from the full scale m_levelScale and the label's own size, so repeated calls do not
// shrink it further. The height limit of 1e6 leaves width as the deciding one: text 400 wide in a
// room of 264 needs a scale of at most 0.66.
void GroundGameUI::fitLevelLabel() {
    if (!m_levelLabel) return;
    m_levelLabel->setScale(ScreenLayout::fitScale(m_levelLabel->getContentSize(), m_levelScale, m_levelMaxWidth, 1e6f));
}

// Asks the board for a fresh count instead of adjusting the old one, so a missed event corrects
// itself at the next. Without a board it shows 0.
void GroundGameUI::onStonesChange() {
    GroundLayer* board = GameController::getInstance()->getGroundLayer();
    if (m_stonesLabel) m_stonesLabel->setString(std::to_string(board ? board->countFloor() : 0));
}

void GroundGameUI::onShowAda() {
    runAction(hop::Sequence::create({hop::Delay::create(0.3f), hop::CallFunction::create([this] { onShowAdaDelayTime(); })}));
}

void GroundGameUI::onKeyReleased(hop::KeyCode code, hop::Event*) {
    if (code != hop::KeyCode::Back) return;
    hop::log("GroundGameUI onKeyPressed");
    // The popup on top (the shop, the give-up popup, the level select) closes as its own close does.
    if (UIManager::getInstance()->backOnTopPopUp()) return;
    openGiveUp();
}

// A key goes to the first taker: the top popup, then the rules, then the board. What one takes
// does not reach the next.
void GroundGameUI::onKeyPressed(hop::KeyCode code, hop::Event*) {
    if (code == hop::KeyCode::Back || code == hop::KeyCode::Other) return;
    UIManager* ui = UIManager::getInstance();
    const auto& popups = ui->getPopUpStack();
    if (!popups.empty()) {
        // Enter presses the main button of the popup on top; other keys end here, so the board
        // beneath does not move.
        if (code == hop::KeyCode::Enter) popups.back()->pressMainButton();
        return;
    }
    // The key that closes the rules is used up by that, so it does not also make a move.
    if (m_tipsShowing) {
        ui->playBtnSound();
        m_tipsShowing = false;
        m_rulesOverlay->setVisible(false);
        return;
    }
    if (GroundLayer* board = GameController::getInstance()->getGroundLayer()) board->onMoveKey(code);
}

// ---- Registration ---------------------------------------------------------------------------------

void GroundGameUI::registerClasses() {
    // Ties the ids used with addPopUp in this class to the classes that build them, so this has to
    // run before the maze screen or its popups are asked for.
    UIManager* ui = UIManager::getInstance();
    ui->registerScreenClass<GroundGameUI>(UIManager::GAME_UI_GROUND);
    ui->registerPopUpClass<GroundWinPopUpUI>(BasePopUpUI::POPUP_GROUND_WIN);
    ui->registerPopUpClass<GroundLosePopUpUI>(BasePopUpUI::POPUP_GROUND_LOSE);
    ui->registerPopUpClass<GroundRecordPopUpUI>(BasePopUpUI::POPUP_GROUND_RECORD);
    ui->registerPopUpClass<GroundGiveUpPopUpUI>(BasePopUpUI::POPUP_GROUND_GIVEUP);
    ui->registerPopUpClass<GroundLevelsPopUpUI>(BasePopUpUI::POPUP_GROUND_LEVELS);
    ui->registerSharedShop();
}
