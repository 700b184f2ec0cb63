// The runner's control layer.
#include "runner/GameUI.h"

#include "core/GameConstants.h"
#include "core/UtilityHelper.h"
#include "runner/DeathPopUpUI.h"
#include "runner/PausePopUpUI.h"
#include "runner/RunController.h"
#include "runner/SkillButton.h"
#include "runner/StarPopUpUI.h"
#include "runner/TerrainLayer.h"
#include "ui/HudInput.h"
#include "ui/RegionButton.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"  // parseLeadingInt
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/Sprite.h"
#include "engine/ui/ImageButton.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Builds the control layer of a run and drives its pause, shop and loss sequences. A pause or a
// shop visit slides a popup in, and the end of the slide freezes the scheduler's targets into
// m_frozenTargets; the recover event later starts a timer that counts down and thaws them. The
// flags for pause, shop, loss and back key decide which input is accepted in between. A loss waits
// a second before the death popup, and a revive event lifts it. This table ties the events to
// their handlers between onEnter and onExit.
const HudInput::EventHandler<GameUI> kEvents[] = {
    {EVENT_RUNNER_RECOVER_PAUSE, &GameUI::onRecoverPause},
    {EVENT_RUNNER_PAUSE_RESUME, &GameUI::onEventSetResume},
    {EVENT_RUNNER_LOSE, &GameUI::onRunnerLose},
    {EVENT_GAME_PAUSE, &GameUI::onPauseEvent},
    {EVENT_RUNNER_ADD_PRODUCT, &GameUI::onShopBuyEvenet},
    {EVENT_CHANGE_RAINBOW_CHANGE_LIFE_STATUS, &GameUI::onChangeLifeStatus},
};
// The timer is known by this key alone: schedule, isScheduled and unschedule must all use the same
// one.
const char* const kCountDownKey = "onResumeAn";
constexpr int kCountFrom = 3;
constexpr int kDeathsPerAd = 3;
const hop::Color4B kShade(0, 0, 0, 150);

std::string countDownFrame(int count) {
    // The longest int has 11 characters, which makes 14 + 11 + 4 plus the terminator, 30 bytes, so
    // each count fits.
    char name[32];
    std::snprintf(name, sizeof(name), "ui_count_down_%d.png", count);
    return name;
}

// May return null after logging; callers must leave a missing picture out, as place and
// buildHelpLayer do.
hop::Sprite* picture(const std::string& frame) {
    hop::Sprite* sprite = hop::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) hop::log("GameUI: no picture [%s]", frame.c_str());
    return sprite;
}

RegionButton* regionButton(const std::string& normal, const std::string& pressed, std::function<void()> handler) {
    RegionButton* button = RegionButton::create(normal, pressed, std::string(), hop::TextureSource::SpriteFrame);
    if (!button) {
        hop::log("GameUI: no button [%s]", normal.c_str());
        return nullptr;
    }
    // The handler is called without a test, so it must not be empty. The lambda owns it, and the
    // widget argument is dropped.
    button->addClickEventListener([handler = std::move(handler)](hop::Widget*) { handler(); });
    return button;
}

hop::Scheduler* scheduler() { return hop::Director::getInstance()->getScheduler(); }

}  // namespace

int GameUI::m_DeadCount = 0;

GameUI* GameUI::create() {
    return hop::createAutoreleased(new GameUI(), [](GameUI* ui) { return ui->init(); });
}

GameUI::~GameUI() {
    // A HUD that goes away (its scene torn down during a pause) never leaves the game frozen.
    setResume();
}

bool GameUI::init() {
    if (!hop::Layer::init()) return false;
    const ScreenLayout layout = ScreenLayout::visible();
    // Moves the layer to the corner of the visible area, so children can be placed from 0 to W and
    // 0 to H.
    setPosition(hop::Director::getInstance()->getVisibleOrigin());
    buildButtons(layout);
    // The order of adding sets what lies on top: buttons, then the mask, then the count-down
    // picture, then the help. A missing skill button, mask or help layer makes init fail, which is
    // why the mask and help pointers are used untested later, while the count-down picture is
    // tested each time.
    if (!buildSkillButton(layout) || !buildPauseMask(layout)) return false;
    m_countDown = picture(countDownFrame(m_count));
    place(m_countDown, layout, 0.5f * layout.W, 0.5f * layout.H);
    if (m_countDown) m_countDown->setVisible(false);
    if (!buildHelpLayer(layout)) return false;
    HudInput::listenForKeys(
        this, [this](hop::KeyCode code, hop::Event* event) { onKeyReleased(code, event); },
        [this](hop::KeyCode code, hop::Event* event) { onKeyPressed(code, event); });
    return true;
}

void GameUI::place(hop::Node* node, const ScreenLayout& layout, float x, float y) {
    if (!node) return;
    node->setScale(layout.s);
    node->setPosition(hop::Vec2(x, y));
    addChild(node);
}

void GameUI::buildButtons(const ScreenLayout& layout) {
    const float H = layout.H, s = layout.s;
    m_goldPlusButton = regionButton("btn_plus_normal.png", "btn_plus_pressed.png", [this] { onShopBuyGold(); });
    place(m_goldPlusButton, layout, 25.0f * s, 0.95f * H);
    if (m_goldPlusButton) m_goldPlusButton->setVisible(false);
    const HudInput::CornerButtons corners = HudInput::addCornerButtons(
        this, layout, [this] { onShopBuyHeart(); }, [this] { onPause(); }, [this] { onHelp(); });
    m_heartPlusButton = corners.heartPlus;
    m_pauseButton = corners.pause;
    m_helpButton = corners.help;
    // The plus buttons' touch areas reach 150 s to the right, over the wallet numbers.
    for (RegionButton* plus : {m_goldPlusButton, m_heartPlusButton}) {
        if (plus) plus->setTouchRegionSize(hop::Size(150.0f * s, plus->getContentSize().width * s));
    }
}

bool GameUI::buildSkillButton(const ScreenLayout& layout) {
    m_skillButton = SkillButton::create("btn_skill_normal.png", "btn_skill_mask.png", "btn_skill_color.png");
    if (!m_skillButton) {
        hop::logWarning("GameUI: cannot create the skill button");
        return false;
    }
    m_skillButton->setScale(layout.s);
    addChild(m_skillButton);
    return true;
}

bool GameUI::buildPauseMask(const ScreenLayout& layout) {
    // In front of every button: while paused it takes every touch that reaches it.
    m_pauseMask = hop::LayerColor::create(kShade, layout.W, layout.H);
    if (!m_pauseMask) return false;
    m_pauseMask->setVisible(false);
    addChild(m_pauseMask);
    auto* maskTouch = hop::EventListenerTouchOneByOne::create();
    // Without swallowing, a touch claimed by the mask would still go on to the buttons beneath it.
    maskTouch->setSwallowTouches(true);
    // The handler goes by m_isPause, not by the mask's visibility. Touches are therefore claimed
    // from showPause on, although the shade only appears with the count-down.
    maskTouch->onTouchBegan = [this](hop::Touch* touch, hop::Event* event) { return onTouchBegan(touch, event); };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(maskTouch, m_pauseMask);
    return true;
}

bool GameUI::buildHelpLayer(const ScreenLayout& layout) {
    m_helpLayer = hop::LayerColor::create(kShade, layout.W, layout.H);
    if (!m_helpLayer) return false;
    addChild(m_helpLayer);
    struct Tip {
        const char* key;
        float fx, fy;
    };
    // Positions are fractions of the screen: 0.8 and 0.8 put a tip at 80 percent of the width and
    // of the height.
    const Tip tips[] = {{"UI_GAME_HANDLE_TIPS", 0.5f, 0.5f},
                        {"UI_GAME_PAUSE_TIPS", 0.8f, 0.8f},
                        {"UI_GAMEINFO_TIPS", 0.2f, 0.78f},
                        {"UI_GAME_MODE_TIPS", 0.29f, 0.15f},
                        {"UI_HELP_TIPS", 0.85f, 0.15f}};
    for (const Tip& tip : tips) {
        // The text looked up for the key serves as the name of a sprite frame, so the tips are
        // pictures chosen through the string table. A tip without a picture is skipped and the
        // others still appear.
        if (hop::Sprite* sprite = picture(UtilityHelper::getLocalString(tip.key))) {
            sprite->setScale(layout.s);
            sprite->setPosition(hop::Vec2(tip.fx * layout.W, tip.fy * layout.H));
            m_helpLayer->addChild(sprite);
        }
    }
    if (hop::Node* keys = UtilityHelper::createKeysHint(
            "Keys: Up or W hop  ·  Left/A, Right/D sideways  ·  Space super jump  ·  R or E rainbow  ·  P pause  ·  "
            "Esc back",
            "按键：↑ 或 W 前跳 · ←/A、→/D 侧跳 · 空格 超级跳 · R 或 E 彩虹 · P 暂停 · Esc 返回", 28.0f * layout.s,
            0.62f * layout.W)) {
        // Between the skill button (bottom left) and the help button (bottom right).
        keys->setPosition(hop::Vec2(0.5f * layout.W, 0.055f * layout.H));
        m_helpLayer->addChild(keys);
    }
    // The flag's address goes along so that it can follow the overlay when a touch hides it;
    // onHelp and onKeyPressed both rely on the two agreeing.
    HudInput::dismissOnTouch(m_helpLayer, &m_isHelpShow);
    // A player who has never got past level 0 sees the help at once.
    const int best = hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(KEY_MAX_REACH_DIFFICULT_LEVEL));
    m_isHelpShow = best <= 0;
    m_helpLayer->setVisible(m_isHelpShow);
    return true;
}

void GameUI::onEnter() {
    hop::Layer::onEnter();
    HudInput::addCustomListeners(this, kEvents);
}

void GameUI::onExit() {
    // Uses the same table as onEnter, so each listener that was added is taken away again before
    // the layer leaves the scene.
    HudInput::removeCustomListeners(kEvents);
    hop::Layer::onExit();
}

// ---- Buttons and input ----------------------------------------------------------------------------

void GameUI::onPause() {
    if (m_isLose) return;
    showPause();
}

void GameUI::onHelp() {
    UIManager::getInstance()->playBtnSound();
    if (m_isHelpShow) return;
    m_isHelpShow = true;
    m_helpLayer->setVisible(true);
}

void GameUI::onShopBuyGold() { openShop(ShopPopUpUI::SHOP_NO_GOLD); }

void GameUI::onShopBuyHeart() { openShop(ShopPopUpUI::SHOP_HEART); }

void GameUI::openShop(int shopType) {
    if (m_isLose) return;
    // Set before the slide starts, so the back key and a background event cannot open the pause
    // popup over the arriving shop. It stays set until the count-down ends.
    m_isShop = true;
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    ShopPopUpUI::addPopUpWithDisplay(static_cast<ShopPopUpUI::ShopType>(shopType));
    // The freeze waits for the end of the slide, because a frozen scheduler would stop the slide
    // as well.
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_RIGHT, [this] { setPause(); }, hop::Vec2(0.0f, 0.0f));
}

void GameUI::onKeyReleased(hop::KeyCode code, hop::Event*) {
    if (code != hop::KeyCode::Back) return;
    // m_isBackKey stays set until a count-down has finished, so further releases of the key do
    // nothing during the same pause.
    if (m_isBackKey || m_isLose || m_isShop) return;
    m_isBackKey = true;
    // The pause popup may already be there through the pause button; then only the flag is set and
    // no second popup is added.
    if (!UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_PAUSE)) showPause();
}

void GameUI::onKeyPressed(hop::KeyCode code, hop::Event*) {
    using hop::KeyCode;
    if (code == KeyCode::Back || code == KeyCode::Other) return;
    const auto& popups = UIManager::getInstance()->getPopUpStack();
    // Handled before the state checks below, since a popup needs its Enter key just when the run
    // is paused or lost.
    if (code == KeyCode::Enter) {
        if (!popups.empty()) popups.back()->pressMainButton();
        return;
    }
    // The popup stack is tested besides the flags, so a popup that set none of them blocks the
    // play keys too.
    if (m_isPause || m_isLose || m_isShop || !popups.empty()) return;
    if (m_isHelpShow) {
        // As a touch on the overlay: it hides the help and goes no further.
        UIManager::getInstance()->playBtnSound();
        m_isHelpShow = false;
        m_helpLayer->setVisible(false);
        return;
    }
    if (code == KeyCode::P) {
        onPause();
    } else if (code == KeyCode::R || code == KeyCode::E) {
        if (m_skillButton) m_skillButton->press();
    } else if (TerrainLayer* terrain = RunController::getInstance()->getTerrainLayer()) {
        // All remaining keys are passed on, and onHopKey decides what they mean. Without a terrain
        // layer they are dropped.
        terrain->onHopKey(code);
    }
}

bool GameUI::onTouchBegan(hop::Touch*, hop::Event*) { return m_isPause; }

// ---- Pause and the count-down ---------------------------------------------------------------------

void GameUI::showPause() {
    // Set before the popup moves: keys and touches are blocked during the slide, while the run
    // itself goes on until showPopupEnd freezes it.
    m_isPause = true;
    UIManager* ui = UIManager::getInstance();
    ui->addPopUp(BasePopUpUI::POPUP_PAUSE);
    if (isFrozen()) {
        // Paused again during the count-down: the run is still frozen, so no slide could run.
        // The count-down stops and the popup is there at once; its continue counts down anew.
        stopCountDown();
        ui->showPopUp(false, BasePopUpUI::SHOW_FROM_RIGHT, nullptr, hop::Vec2(0.0f, 0.0f));
    } else {
        ui->showPopUp(true, BasePopUpUI::SHOW_FROM_RIGHT, [this] { showPopupEnd(); }, hop::Vec2(0.0f, 0.0f));
    }
    ui->playBtnSound();
}

void GameUI::showPopupEnd() { setPause(); }

void GameUI::setPause() {
    const std::set<void*> frozen = scheduler()->pauseAllTargets();
    // Added to the set rather than assigned, so a second freeze cannot drop targets that still
    // have to be thawed.
    m_frozenTargets.insert(frozen.begin(), frozen.end());
}

void GameUI::setResume() {
    scheduler()->resumeTargets(m_frozenTargets);
    // Emptying the set makes isFrozen false, so a later pause slides in normally and a repeated
    // call has nothing left to thaw.
    m_frozenTargets.clear();
}

bool GameUI::isCountingDown() const { return isScheduled(kCountDownKey); }

void GameUI::onEventSetResume() { setResume(); }

void GameUI::onRecoverPause() {
    hop::log("onRecoverPause");
    // A popup closed before it had slid in never froze the run: the count-down runs over a frozen
    // run all the same, and its timer is made after the freeze so that it runs.
    if (!isFrozen()) setPause();
    m_pauseMask->setVisible(true);
    if (m_countDown) m_countDown->setVisible(true);
    // The picture already shows 3, so the first tick has to show 2. Ticks come one second apart:
    // the first shows 2, the second shows 1, and the third finds m_count at 0 and resumes the run,
    // three seconds in all.
    m_count = kCountFrom - 1;
    schedule([this](float dt) { onResumeAn(dt); }, kCountDownKey, kCountSeconds);
}

void GameUI::onResumeAn(float) {
    hop::log("count:%d", m_count);
    if (m_count > 0) {
        showCountDownPicture(m_count);
        --m_count;
        return;
    }
    setResume();
    stopCountDown();
    // The flags fall together, whether the pause button, the back key or the shop began the pause.
    // Clearing them earlier would let play input through while the run is still frozen.
    m_isPause = false;
    m_isBackKey = false;
    m_isShop = false;
}

void GameUI::showCountDownPicture(int count) {
    if (m_countDown) m_countDown->setSpriteFrame(countDownFrame(count));
}

void GameUI::stopCountDown() {
    unschedule(kCountDownKey);
    m_pauseMask->setVisible(false);
    if (m_countDown) m_countDown->setVisible(false);
    // Puts the 3 back while the picture is hidden, because onRecoverPause only makes it visible
    // and does not choose a frame.
    showCountDownPicture(kCountFrom);
}

// ---- Shop, loss and revive ------------------------------------------------------------------------

void GameUI::onPauseEvent() {
    if (m_isLose || m_isShop) return;
    // Tests for the popup and not m_isPause, which stays true during the count-down. An app that
    // goes to the background while the count runs thus gets its pause popup back.
    if (UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_PAUSE)) return;
    showPause();
}

void GameUI::onShopBuyEvenet() {
    // A shop opened from the death popup leaves m_isShop false, so closing that one starts no
    // count-down over the lost run.
    if (m_isShop) onRecoverPause();
}

void GameUI::onRunnerLose() {
    // Set at once, so no pause or shop can be opened in the second before the death popup appears.
    m_isLose = true;
    ++m_DeadCount;
    hop::log("DeadCount:%d", m_DeadCount);
    runAction(hop::Sequence::create(
        {hop::Delay::create(kLoseDelaySeconds), hop::CallFunction::create([this] { onDelayTimeRunnerLose(); })}));
    if (m_skillButton) m_skillButton->saveRainbowValue();
}

void GameUI::onDelayTimeRunnerLose() {
    UIManager* ui = UIManager::getInstance();
    // The popup is named by its id alone, so registerClasses must have run before; the same holds
    // for showPause.
    ui->addPopUp(BasePopUpUI::POPUP_DEATH);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_RIGHT, [this] { onShowLosePopUpEnd(); }, hop::Vec2(0.0f, 0.0f));
}

void GameUI::onShowLosePopUpEnd() {
    // Deaths 1 and 2 return here; the third logs and sets the count back to 0, so the next round
    // starts afresh.
    if (m_DeadCount < kDeathsPerAd) return;
    hop::log("show ads");
    m_DeadCount = 0;
}

// Nothing else clears m_isLose; the end of a count-down leaves it as it is.
void GameUI::onChangeLifeStatus() { m_isLose = false; }

// ---- Registration ---------------------------------------------------------------------------------

void GameUI::registerClasses() {
    UIManager* ui = UIManager::getInstance();
    ui->registerScreenClass<GameUI>(UIManager::GAME_UI_RUNNER);
    ui->registerPopUpClass<StarPopUpUI>(BasePopUpUI::POPUP_START);
    ui->registerPopUpClass<PausePopUpUI>(BasePopUpUI::POPUP_PAUSE);
    ui->registerPopUpClass<DeathPopUpUI>(BasePopUpUI::POPUP_DEATH);
    ui->registerSharedShop();
}
