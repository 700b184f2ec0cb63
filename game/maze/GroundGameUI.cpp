// The maze HUD.
#include "maze/GroundGameUI.h"

#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "core/StoredCounter.h"
#include "core/UtilityHelper.h"
#include "maze/GameController.h"
#include "maze/GroundGiveUpPopUpUI.h"
#include "maze/GroundLayer.h"
#include "maze/GroundLosePopUpUI.h"
#include "maze/GroundRecordPopUpUI.h"
#include "maze/GroundWinPopUpUI.h"
#include "maze/LevelsManager.h"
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

const HudInput::EventHandler<GroundGameUI> kEvents[] = {
    {EVENT_VELLOX_WIN, &GroundGameUI::onVelloxWin},
    {EVENT_VELLOX_LOSE, &GroundGameUI::onVelloxLose},
    {EVENT_VELLOX_RECORD_END, &GroundGameUI::onGroundRecordEnd},
    {EVENT_VELLOX_SHOW_ADA, &GroundGameUI::onShowAda},
    {EVENT_MAZE_CHANAGE_LEVEL, &GroundGameUI::onChangeMazeLevel},
};

int storedInt(const char* key) { return hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(key)); }

hop::Sprite* picture(const std::string& frame) {
    hop::Sprite* sprite = hop::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) hop::log("GroundGameUI: no picture [%s]", frame.c_str());
    return sprite;
}

hop::BitmapLabel* numberLabel(int value) {
    return hop::BitmapLabel::create(UtilityHelper::getLocalString("FONT_NUMBER"), std::to_string(value),
                                    hop::TextAlignment::Right);
}

}  // namespace

GroundGameUI* GroundGameUI::create() {
    return hop::createAutoreleased(new GroundGameUI(), [](GroundGameUI* ui) { return ui->init(); });
}

GroundGameUI::~GroundGameUI() = default;

bool GroundGameUI::init() {
    if (!hop::Layer::init()) return false;
    hop::Director* director = hop::Director::getInstance();
    const ScreenLayout layout = ScreenLayout::visible();
    const float W = layout.W, H = layout.H, s = layout.s;
    setPosition(director->getVisibleOrigin());
    GameController* controller = GameController::getInstance();
    const bool fromRun = controller->getMazeMode() == GameController::MAZE_MODE_RUN;

    auto place = [this, s](hop::Node* node, float x, float y) {
        if (!node) return;
        node->setScale(s);
        node->setPosition(hop::Vec2(x, y));
        addChild(node);
    };

    m_helpButton = HudInput::addCornerButtons(
                       this, layout, [this] { onShopBuyHeart(); }, [this] { onGiveUp(); }, [this] { onHelp(); })
                       .help;

    hop::Node* award = picture(UtilityHelper::getLocalString("UI_GROUND_AWARD_TV"));
    place(award, 0.5f * W, 0.23f * H);
    hop::Node* goldIcon = picture("ui_gold.png");
    place(goldIcon, 0.32f * W, 0.16f * H);
    hop::Node* heartIcon = picture("ui_heart.png");
    place(heartIcon, 0.32f * W, 0.065f * H);
    hop::BitmapLabel* goldReward = numberLabel(controller->getCurrentGoldReward());
    if (goldReward) goldReward->setAnchorPoint(hop::Vec2(1.0f, 0.5f));
    place(goldReward, 0.71f * W, 0.165f * H);
    hop::BitmapLabel* heartReward = numberLabel(controller->getCurrentHeartReward());
    if (heartReward) heartReward->setAnchorPoint(hop::Vec2(1.0f, 0.5f));
    place(heartReward, 0.71f * W, 0.067f * H);

    hop::Sprite* caption = picture(UtilityHelper::getLocalString("UI_GROUND_LEVEL_IMG"));
    if (caption) caption->setAnchorPoint(hop::Vec2(0.0f, 0.5f));
    place(caption, 0.38f * W, 0.93f * H);
    m_levelLabel = numberLabel(StoredCounter::saturatingAdd(storedInt(KEY_USER_MAZE_LEVEL), 1));
    const float captionWidth = caption ? caption->getContentSize().width : 0.0f;
    place(m_levelLabel, 0.4f * W + captionWidth * s + 10.0f * s, 0.93f * H);

    for (hop::Node* node : {award, goldIcon, heartIcon, static_cast<hop::Node*>(goldReward),
                            static_cast<hop::Node*>(heartReward)}) {
        if (node && !fromRun) node->setVisible(false);
    }
    for (hop::Node* node : {static_cast<hop::Node*>(caption), static_cast<hop::Node*>(m_levelLabel)}) {
        if (node && fromRun) node->setVisible(false);
    }

    m_rulesOverlay = hop::LayerColor::create(hop::Color4B(0, 0, 0, 150), W, H);
    if (!m_rulesOverlay) return false;
    addChild(m_rulesOverlay, 10);
    for (auto tip : {std::make_pair("UI_GROUND_HANDLE_TIPS", 0.26f), std::make_pair("UI_GROUND_RULE_TIPS", 0.625f)}) {
        if (hop::Sprite* sprite = picture(UtilityHelper::getLocalString(tip.first))) {
            sprite->setScale(s);
            sprite->setPosition(hop::Vec2(0.5f * W, tip.second * H));
            m_rulesOverlay->addChild(sprite);
        }
    }
    m_tipsShowing = controller->getDifficultLevel() <= 1;
    m_rulesOverlay->setVisible(m_tipsShowing);

    if (hop::Node* keys = UtilityHelper::createKeysHint(
            "Keys: the arrows or W A S D pick the start cell and Enter starts on it; then they slide  ·  Esc back",
            "按键：方向键或 W A S D 选起点，回车开始；之后它们滑动 · Esc 返回", 30.0f * s, 0.9f * W)) {
        keys->setPosition(hop::Vec2(0.5f * W, 0.08f * H));
        m_rulesOverlay->addChild(keys);
    }
    HudInput::dismissOnTouch(m_rulesOverlay, &m_tipsShowing);
    HudInput::listenForKeys(
        this, [this](hop::KeyCode code, hop::Event* event) { onKeyReleased(code, event); },
        [this](hop::KeyCode code, hop::Event* event) { onKeyPressed(code, event); });
    return true;
}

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

void GroundGameUI::onHelp() {
    UIManager::getInstance()->playBtnSound();
    if (m_tipsShowing) return;
    m_tipsShowing = true;
    m_rulesOverlay->setVisible(true);
}

// ---- Events ---------------------------------------------------------------------------------------

void GroundGameUI::onVelloxWin() {
    hop::log("onVelloxWin");
    GameSound::play("vellox_sucess.wav");
    GameController* controller = GameController::getInstance();
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    if (controller->getMazeMode() == GameController::MAZE_MODE_MENU) {
        hop::KeyValueStore::WriteGroup group(store);
        int progress = StoredCounter::saturatingAdd(StoredCounter::read(KEY_USER_MAZE_LEVEL), 1);
        progress = std::min(progress, LevelsManager::getInstance()->getMaxLevels());
        store.setString(KEY_USER_MAZE_LEVEL, std::to_string(progress));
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
        hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
        events->dispatchCustomEvent(EVENT_GOLD_CHANGE);
        events->dispatchCustomEvent(EVENT_HEART_CHANGE);
    } else {
        return;
    }
    UIManager* ui = UIManager::getInstance();
    ui->addPopUp(BasePopUpUI::POPUP_GROUND_WIN);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
}

void GroundGameUI::onVelloxLose() {
    hop::log("onVelloxLose");
    GameSound::play("vellox_failed.wav");
    UIManager* ui = UIManager::getInstance();
    ui->addPopUp(BasePopUpUI::POPUP_GROUND_LOSE);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, [this] { onLosePopupEnd(); }, hop::Vec2(0.0f, 0.0f));
}

void GroundGameUI::onGroundRecordEnd() {
    hop::log("onGroundRecordEnd");
    GameSound::play("vellox_sucess.wav");
    UIManager* ui = UIManager::getInstance();
    ui->addPopUp(BasePopUpUI::POPUP_GROUND_RECORD);
    ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
}

void GroundGameUI::onChangeMazeLevel() {
    if (m_levelLabel) m_levelLabel->setString(std::to_string(StoredCounter::saturatingAdd(storedInt(KEY_USER_MAZE_LEVEL), 1)));
}

void GroundGameUI::onShowAda() {
    runAction(hop::Sequence::create({hop::Delay::create(0.3f), hop::CallFunction::create([this] { onShowAdaDelayTime(); })}));
}

void GroundGameUI::onKeyReleased(hop::KeyCode code, hop::Event*) {
    if (code != hop::KeyCode::Back) return;
    hop::log("GroundGameUI onKeyPressed");
    UIManager* ui = UIManager::getInstance();
    if (ui->getPopUpUI(BasePopUpUI::POPUP_SHOP)) return;
    if (ui->getPopUpUI(BasePopUpUI::POPUP_GROUND_GIVEUP)) return;
    openGiveUp();
}

void GroundGameUI::onKeyPressed(hop::KeyCode code, hop::Event*) {
    if (code == hop::KeyCode::Back || code == hop::KeyCode::Other) return;
    UIManager* ui = UIManager::getInstance();
    const auto& popups = ui->getPopUpStack();
    if (!popups.empty()) {
        if (code == hop::KeyCode::Enter) popups.back()->pressMainButton();
        return;
    }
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
    UIManager* ui = UIManager::getInstance();
    ui->registerScreenClass<GroundGameUI>(UIManager::GAME_UI_GROUND);
    ui->registerPopUpClass<GroundWinPopUpUI>(BasePopUpUI::POPUP_GROUND_WIN);
    ui->registerPopUpClass<GroundLosePopUpUI>(BasePopUpUI::POPUP_GROUND_LOSE);
    ui->registerPopUpClass<GroundRecordPopUpUI>(BasePopUpUI::POPUP_GROUND_RECORD);
    ui->registerPopUpClass<GroundGiveUpPopUpUI>(BasePopUpUI::POPUP_GROUND_GIVEUP);
    ui->registerSharedShop();
}
