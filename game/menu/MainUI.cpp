// The start screen's buttons.
#include "menu/MainUI.h"

#include "core/GameConstants.h"
#include "core/NativeBridge.h"
#include "core/UtilityHelper.h"
#include "menu/MenuScene.h"
#include "menu/RolePopUpUI.h"
#include "runner/GameUI.h"
#include "runner/StarPopUpUI.h"
#include "ui/ScreenLayout.h"
#include "ui/UIManager.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrame.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/ui/ImageButton.h"

#include <functional>
#include <string>

namespace {

constexpr const char* kSoundOn = "btn_sounds_on.png";
constexpr const char* kSoundOff = "btn_sounds_off.png";

/// The unscaled height of a sheet frame (0 when the sheet lacks it).
float frameHeight(const std::string& name) {
    hop::SpriteFrame* frame = hop::SpriteFrameCache::getInstance().findFrame(name);
    return frame ? frame->getOriginalSize().height : 0.0f;
}

/// The menu scene is the UI manager's parent layer while the menu's screen is up.
MenuScene* findMenuScene() { return dynamic_cast<MenuScene*>(UIManager::getInstance()->getParent()); }

}  // namespace

MainUI* MainUI::create() {
    return hop::createAutoreleased(new MainUI(), [](MainUI* ui) { return ui->init(); });
}

void MainUI::registerClasses() {
    UIManager* ui = UIManager::getInstance();
    ui->registerScreenClass<MainUI>(UIManager::GAME_UI_MENU);
    ui->registerPopUpClass<RolePopUpUI>(BasePopUpUI::POPUP_ROLE);
    GameUI::registerClasses();  // the runner's start panel (and its screen and popups)
    ui->registerSharedShop();
}

bool MainUI::init() {
    if (!hop::Layer::init()) return false;
    const ScreenLayout layout = ScreenLayout::visible();
    const float W = layout.W, H = layout.H, s = layout.s;

    auto place = [s](hop::Node* node, hop::Node* parent, float x, float y) {
        if (!node) return;
        node->setScale(s);
        node->setPosition(hop::Vec2(x, y));
        parent->addChild(node);
    };
    auto button = [](const std::string& normal, const std::string& pressed, std::function<void()> handler) {
        hop::ImageButton* b = hop::ImageButton::create(normal, pressed, std::string(), hop::TextureSource::SpriteFrame);
        if (b) b->addClickEventListener([handler = std::move(handler)](hop::Widget*) { handler(); });
        return b;
    };

    m_title = hop::Sprite::createWithSpriteFrameName(UtilityHelper::getLocalString("UI_TITLE_TEX"));
    if (!m_title) hop::log("MainUI: no title picture");
    place(m_title, this, 0.5f * W, 0.77f * H);

    m_soundButton = button(hop::AudioPlayer::getInstance().isEnable() ? kSoundOn : kSoundOff, std::string(),
                           [this] { onSound(); });
    place(m_soundButton, this, 0.9f * W, 0.93f * H);

    m_shopButton = button("btn_shop_normal.png", "btn_shop_pressed.png", [this] { onShop(); });
    place(m_shopButton, this, 0.9f * W, 0.27f * H);
    const float shopHeight = frameHeight("btn_shop_normal.png");
    const float rankHeight = frameHeight("btn_rank_normal.png");
    m_rankButton = button("btn_rank_normal.png", "btn_rank_pressed.png", [this] { onRank(); });
    place(m_rankButton, this, 0.9f * W, 0.27f * H - shopHeight * s - 20.0f * s);
    m_rateButton = button("btn_rate_normal.png", "btn_rate_pressed.png", [this] { onComment(); });
    place(m_rateButton, this, 0.9f * W, 0.27f * H - 2.0f * rankHeight * s - 40.0f * s);
    for (hop::ImageButton* hidden : {m_rankButton, m_rateButton}) {
        if (hidden) hidden->setVisible(false);
    }

    m_modePanel = hop::Layer::create();
    m_modePanel->setCascadeOpacityEnabled(true);
    m_modePanel->setOpacity(0);
    addChild(m_modePanel);
    const std::string mazeFace = UtilityHelper::getLocalString("UI_MENU_MAZE_BTN");
    m_mazeButton = button(mazeFace, std::string(), [this] { onMazeGame(); });
    place(m_mazeButton, m_modePanel, 0.63f * W, 0.38f * H);
    m_rainbowButton = button(UtilityHelper::getLocalString("UI_MENU_RAINBOW_BTN"), std::string(),
                             [this] { onPlayRainbowGame(); });
    place(m_rainbowButton, m_modePanel, 0.63f * W, 0.38f * H + frameHeight(mazeFace) * s + 20.0f * s);
    for (hop::ImageButton* mode : {m_mazeButton, m_rainbowButton}) {
        if (!mode) continue;
        mode->setCascadeOpacityEnabled(true);
        mode->setTouchEnabled(false);
    }

    auto* keys = hop::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](hop::KeyCode code, hop::Event* event) { onKeyPressed(code, event); };
    keys->onKeyPressed = [this](hop::KeyCode code, hop::Event*) { onPlayKey(code); };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

MenuScene* MainUI::getMenuScene() const { return findMenuScene(); }

void MainUI::onEnter() {
    hop::Layer::onEnter();
    // Back from the maze the buttons were shown already.
    if (m_modePanel && m_modePanel->getOpacity() == 255) fadeinEnd(true);
    hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
    m_showListener = hop::RefPtr<hop::EventListenerCustom>(
        events->addCustomEventListener(EVENT_MAIN_SHOW_MODE_BTN, [this](hop::EventCustom*) { onShowModeBtn(); }));
    m_hideListener = hop::RefPtr<hop::EventListenerCustom>(
        events->addCustomEventListener(EVENT_MENU_HIDE_MODE_BTN, [this](hop::EventCustom*) { onHideModeBtn(); }));
}

void MainUI::onExit() {
    hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
    events->removeEventListener(m_showListener.get());
    events->removeEventListener(m_hideListener.get());
    m_showListener = hop::RefPtr<hop::EventListenerCustom>();
    m_hideListener = hop::RefPtr<hop::EventListenerCustom>();
    hop::Layer::onExit();
}

// ---- The mode panel -------------------------------------------------------------------------------

void MainUI::onShowModeBtn() {
    if (!m_modePanel) return;
    if (m_hiding) {
        // Not now, but not lost either: back from the character popup within the second of the
        // fade-out would otherwise leave the menu without its mode buttons.
        m_showAfterHide = true;
        return;
    }
    if (isPopUpOpen()) {
        // Under an open popup the buttons would look live and take no tap: they come when the
        // last popup has gone.
        if (!isScheduled(kShowWhenClearKey)) {
            schedule(
                [this](float) {
                    if (isPopUpOpen()) return;
                    unschedule(kShowWhenClearKey);
                    onShowModeBtn();
                },
                kShowWhenClearKey);
        }
        return;
    }
    m_modePanel->runAction(hop::Spawn::create(
        {hop::EaseExponentialOut::create(hop::FadeIn::create(1.0f)),
         hop::Sequence::create({hop::Delay::create(0.5f), hop::CallFunction::create([this] { fadeinEnd(true); })})}));
}

bool MainUI::isPopUpOpen() {
    for (const auto& popup : UIManager::getInstance()->getPopUpStack()) {
        if (popup && !popup->isHiding()) return true;
    }
    return false;
}

void MainUI::onHideModeBtn() {
    if (!m_modePanel) return;
    unschedule(kShowWhenClearKey);
    m_hiding = true;
    m_showAfterHide = false;
    // A fade-in still running would make the buttons touchable again half-way through the fade-out.
    m_modePanel->stopAllActions();
    fadeinEnd(false);
    m_modePanel->runAction(hop::Sequence::create(
        {hop::EaseExponentialOut::create(hop::FadeOut::create(1.0f)), hop::CallFunction::create([this] { fadeoutEnd(); })}));
}

void MainUI::fadeinEnd(bool enabled) {
    for (hop::ImageButton* mode : {m_mazeButton, m_rainbowButton}) {
        if (mode) mode->setTouchEnabled(enabled);
    }
}

void MainUI::fadeoutEnd() {
    m_hiding = false;
    if (!m_showAfterHide) return;
    m_showAfterHide = false;
    // Under the open character popup the buttons stay away until it goes.
    BasePopUpUI* roles = UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_ROLE);
    if (!roles || roles->isHiding()) onShowModeBtn();
}

// ---- Buttons --------------------------------------------------------------------------------------

void MainUI::onMazeGame() {
    UIManager::getInstance()->playBtnSound();
    MenuScene* menu = getMenuScene();
    // On the way into the run already: marked as a maze, the menu would only pause its music
    // when the run replaces it, and keep its interface.
    if (menu && !menu->isLeaving()) {
        menu->setIsMaze(true);
        menu->fadeOutGameScene();
    }
    fadeinEnd(false);
}

void MainUI::onPlayRainbowGame() {
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    MenuScene* menu = getMenuScene();
    if (menu && menu->isLeaving()) return;  // the maze or the run is on its way
    const int best = hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(KEY_MAX_REACH_DIFFICULT_LEVEL));
    // A player who has passed level 0 chooses on the start panel; a new player goes straight in.
    if (best >= 1 && ui->hasPopUpClass(BasePopUpUI::POPUP_START)) {
        ui->addPopUp(BasePopUpUI::POPUP_START);
        if (auto* start = dynamic_cast<StarPopUpUI*>(ui->getPopUpUI(BasePopUpUI::POPUP_START))) {
            start->setStartRun([] {
                // The menu is looked up when the panel is done: the panel may outlive this screen.
                if (MenuScene* menuScene = findMenuScene()) {
                    menuScene->fadeOutMainScene();
                } else {
                    hop::log("StarPopUpUI: no menu scene to start the run from");
                }
            });
        }
        ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
        return;
    }
    if (best >= 1) hop::logWarning("MainUI: the start panel cannot be opened; the run starts at once");
    if (menu) menu->fadeOutMainScene();
}

void MainUI::onSound() {
    hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
    UIManager::getInstance()->playBtnSound();
    if (audio.isEnable()) {
        audio.setEnable(false);
        if (m_soundButton) m_soundButton->loadTextureNormal(kSoundOff, hop::TextureSource::SpriteFrame);
    } else {
        audio.setEnable(true);
        if (m_soundButton) m_soundButton->loadTextureNormal(kSoundOn, hop::TextureSource::SpriteFrame);
        if (MenuScene* menu = getMenuScene()) menu->playBackgroundMusic();
    }
}

void MainUI::onPlayKey(hop::KeyCode key) {
    if (key != hop::KeyCode::M || !UIManager::getInstance()->getPopUpStack().empty()) return;
    onSound();
}

void MainUI::onRank() {
    UIManager::getInstance()->playBtnSound();
    hop::log("rank");
}

void MainUI::onShop() {
    hop::log("Shop");
    UIManager* ui = UIManager::getInstance();
    ui->playBtnSound();
    ui->addPopUp(BasePopUpUI::POPUP_SHOP);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_RIGHT, nullptr, hop::Vec2(0.0f, 0.0f));
}

void MainUI::onComment() { UIManager::getInstance()->playBtnSound(); }

void MainUI::onKeyPressed(hop::KeyCode key, hop::Event*) {
    if (key != hop::KeyCode::Back) return;
    hop::log("MainUI onKeyPressed");
    UIManager* ui = UIManager::getInstance();
    // The character selection counts as well: leaving the app from it would drop the choice made.
    if (ui->getPopUpUI(BasePopUpUI::POPUP_START) || ui->getPopUpUI(BasePopUpUI::POPUP_SHOP) ||
        ui->getPopUpUI(BasePopUpUI::POPUP_ROLE)) {
        return;
    }
    NativeBridge::getInstance()->exitGame();
}
