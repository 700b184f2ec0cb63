// Owns the 2D interface over whichever mode runs: the mode's screen, the info layer and the popup stack.
#include "ui/UIManager.h"

#include "core/GameSound.h"
#include "ui/GameInfoUI.h"
#include "ui/ShopPopUpUI.h"

#include "engine/core/Layer.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace {

// Keeps the interface over the running mode. Screens and popups come from factories stored by id,
// so a class has to be registered before its id is asked for. init hangs a hidden popup layer and
// a hidden info layer on a mode's scene layer, and setGameUi adds that mode's screen to the same
// parent. addPopUp pushes popups on one stack, whose top the show and hide calls act on;
// removePopUp takes one off, and destory lets go of the interface when the mode ends.
constexpr int kOverlayZ = 2;
constexpr int kPopUpLayerTag = 2;

const char* screenName(UIManager::Game_UI ui) {
    switch (ui) {
    case UIManager::GAME_UI_MENU: return "MainUI";
    case UIManager::GAME_UI_RUNNER: return "GameUI";
    case UIManager::GAME_UI_GROUND: return "GroundGameUI";
    default: return "none";
    }
}

// The id itself is the index, so the names have to stay in the order of the enum's values: id 1
// gives "ShopPopUpUI". Outside 0 to 8 the answer is "none".
const char* popUpName(BasePopUpUI::PopUp_UI id) {
    static const char* names[] = {"StarPopUpUI",       "ShopPopUpUI",         "DeathPopUpUI",
                                  "GroundWinPopUpUI",  "GroundLosePopUpUI",   "GroundRecordPopUpUI",
                                  "PausePopUpUI",      "RolePopUpUI",         "GroundGiveUpPopUpUI"};
    return id >= 0 && id < 9 ? names[id] : "none";
}

bool isPopUpId(int id) { return id >= BasePopUpUI::POPUP_START && id <= BasePopUpUI::POPUP_GROUND_GIVEUP; }

// Takes the pointer by reference so that the caller's member is emptied too. That member keeps the
// node alive while its parent lets go of it; a node without a parent is only released.
void removeNode(hop::RefPtr<hop::Node>& node) {
    if (node && node->getParent()) node->removeFromParent(true);
    node = hop::RefPtr<hop::Node>();
}

}  // namespace

UIManager* UIManager::getInstance() {
    static UIManager* instance = new UIManager();
    return instance;
}

// The value of ui indexes a three-entry array, so GAME_UI_NONE (3) is turned away. Registering a
// screen again replaces its factory.
void UIManager::registerScreen(Game_UI ui, ScreenFactory factory) {
    if (ui < GAME_UI_MENU || ui > GAME_UI_GROUND) return;
    m_screenFactories[ui] = std::move(factory);
}

void UIManager::registerPopUp(BasePopUpUI::PopUp_UI id, PopUpFactory factory) {
    if (!isPopUpId(id)) return;
    m_popUpFactories[id] = std::move(factory);
}

bool UIManager::hasPopUpClass(BasePopUpUI::PopUp_UI id) const {
    return isPopUpId(id) && static_cast<bool>(m_popUpFactories[id]);
}

// registerPopUp overwrites what is there; the check keeps a shop class that was registered
// earlier.
void UIManager::registerSharedShop() {
    if (!hasPopUpClass(BasePopUpUI::POPUP_SHOP)) registerPopUpClass<ShopPopUpUI>(BasePopUpUI::POPUP_SHOP);
}

// The cast holds because init stores nothing but a GameInfoUI in m_infoLayer. Null before init,
// after destory has dropped the layer, or when its creation failed.
GameInfoUI* UIManager::getInfoLayer() const { return static_cast<GameInfoUI*>(m_infoLayer.get()); }

void UIManager::init(hop::Node* parentLayer) {
    m_parent = hop::RefPtr<hop::Node>(parentLayer);
    // The popups go with their layer; kept on the stack they could never show again and would
    // block a new popup of their id.
    for (hop::RefPtr<BasePopUpUI>& popup : m_stack) popup->setPopUpId(BasePopUpUI::POPUP_NONE);
    m_stack.clear();
    removeNode(m_popUpLayer);
    m_popUpLayer = hop::RefPtr<hop::Node>(hop::Layer::create());
    m_popUpLayer->setVisible(false);
    if (parentLayer) parentLayer->addChild(m_popUpLayer.get(), kOverlayZ, kPopUpLayerTag);

    // The old layer goes before the new one is made, so after a failed create m_infoLayer is null
    // and showInfo does nothing.
    removeNode(m_infoLayer);
    GameInfoUI* info = GameInfoUI::create();
    if (!info) {
        hop::logWarning("UIManager: cannot create the info layer");
        return;
    }
    m_infoLayer = hop::RefPtr<hop::Node>(info);
    info->setVisible(false);
    if (parentLayer) parentLayer->addChild(info, kOverlayZ);
}

// ui must be 0, 1 or 2, as it indexes the array unchecked; setGameUi calls this from those three
// cases only.
hop::Node* UIManager::createScreen(Game_UI ui) {
    const ScreenFactory& factory = m_screenFactories[ui];
    if (!factory) {
        hop::log("UIManager: no %s screen in this build", screenName(ui));
        return nullptr;
    }
    hop::Node* screen = factory();
    if (!screen) hop::logWarning("UIManager: cannot create the %s screen", screenName(ui));
    return screen;
}

// The first switch leaves the old mode, the second enters the new one, with m_gameUi changed in
// between. From runner to maze, the runner's screen is hidden and a new maze screen is added; on
// the way back the kept runner screen is made visible and no second one is built.
void UIManager::setGameUi(Game_UI ui) {
    switch (m_gameUi) {
    case GAME_UI_MENU:
        if (m_menuUI) m_menuUI->setVisible(false);
        break;
    case GAME_UI_RUNNER:
        if (m_runnerUI) m_runnerUI->setVisible(false);
        break;
    case GAME_UI_GROUND:
        // The maze was pushed above the scene that started it: that scene's screen shows again.
        if (m_runnerUI) m_runnerUI->setVisible(true);
        if (m_menuUI) m_menuUI->setVisible(true);
        break;
    default:
        break;
    }
    m_gameUi = ui;
    switch (ui) {
    case GAME_UI_MENU:
        // When the factory yields nothing the pointer stays null, so the next entry into the menu
        // tries again.
        if (m_parent && !m_menuUI) {
            if (hop::Node* screen = createScreen(ui)) {
                m_menuUI = hop::RefPtr<hop::Node>(screen);
                m_parent->addChild(screen);
            }
        }
        break;
    case GAME_UI_RUNNER:
        if (m_parent && !m_runnerUI) {
            if (hop::Node* screen = createScreen(ui)) {
                m_runnerUI = hop::RefPtr<hop::Node>(screen);
                m_parent->addChild(screen);
            }
        }
        showInfo(true, true);
        break;
    case GAME_UI_GROUND:
        if (m_parent) {
            if (hop::Node* screen = createScreen(ui)) m_parent->addChild(screen);  // not kept here
            showInfo(true, false);
        }
        break;
    default:
        break;
    }
}

void UIManager::showInfo(bool visible, bool currentLayerVisible) {
    GameInfoUI* info = getInfoLayer();
    if (!info) return;
    info->setVisible(visible);
    info->setCurrentLayerVisible(currentLayerVisible);
}

// The leaving popup may still be on the stack at this point. It is skipped by address, or its own
// showsInfo could keep the layer on screen.
void UIManager::releaseInfo(const BasePopUpUI* leaving) {
    for (const auto& popup : m_stack) {
        if (popup && popup.get() != leaving && popup->showsInfo()) {
            showInfo(true, false);
            return;
        }
    }
    showInfo(false, false);
}

BasePopUpUI* UIManager::createPopUp(BasePopUpUI::PopUp_UI id) {
    if (!isPopUpId(id)) return nullptr;
    const PopUpFactory& factory = m_popUpFactories[id];
    if (!factory) {
        hop::log("UIManager: no %s popup in this build", popUpName(id));
        return nullptr;
    }
    BasePopUpUI* popup = factory();
    if (!popup) {
        hop::logWarning("UIManager: cannot create the %s popup", popUpName(id));
        return nullptr;
    }
    popup->setNotBlank(id != BasePopUpUI::POPUP_START);  // only the start panel closes on a touch outside
    // The factory returns an autoreleased popup, so being a child of this layer is what keeps it
    // alive; addPopUp adds the stack's own reference.
    if (m_popUpLayer) m_popUpLayer->addChild(popup);
    popup->setPopUpId(id);
    return popup;
}

void UIManager::addPopUp(BasePopUpUI::PopUp_UI id) {
    if (getPopUpUI(id)) return;
    if (BasePopUpUI* popup = createPopUp(id)) m_stack.emplace_back(popup);
}

BasePopUpUI* UIManager::getPopUpUI(BasePopUpUI::PopUp_UI id) const {
    for (const hop::RefPtr<BasePopUpUI>& popup : m_stack)
        if (popup->getPopUpId() == id) return popup.get();
    return nullptr;
}

// On an empty stack the callback is dropped uncalled. With three popups the first is hidden, the
// second keeps the visibility it had and the third is shown.
void UIManager::showPopUp(bool animated, BasePopUpUI::Popup_Show show, std::function<void()> callback,
                          const hop::Vec2& position) {
    if (m_stack.empty()) return;
    BasePopUpUI* top = m_stack.back().get();
    if (!top) return;
    if (m_popUpLayer) m_popUpLayer->setVisible(true);
    // The bottom-most popup gives way, not the one just below the top.
    if (m_stack.size() > 1) m_stack.front()->setVisible(false);
    top->showPopUp(animated, position, show, std::move(callback));
    hop::log("showPopUp");
}

void UIManager::hidePopUp(bool animated, std::function<void()> callback) {
    if (m_stack.empty()) return;
    m_stack.back()->hidePopUp(animated, std::move(callback));
    hop::log("hidePopUp");
}

void UIManager::hideBlank() {
    if (m_stack.empty()) return;
    BasePopUpUI* top = m_stack.back().get();
    if (top->getNotBlank()) return;
    top->hidePopUp(true, nullptr);
    hop::log("hidePopUp");
}

void UIManager::removePopUp(bool reshow, BasePopUpUI* popup) {
    if (!popup) return;
    // Tested before the erase, so the leaving popup still counts: with the start panel below the
    // shop, removing the shop shows the panel again, while a lone popup brings nothing back.
    if (reshow && m_stack.size() > 1) m_stack.front()->setVisible(true);
    popup->setPopUpId(BasePopUpUI::POPUP_NONE);
    // The stack may hold the last reference; without this one the erase could destroy the popup
    // before its parent is asked for below.
    hop::RefPtr<BasePopUpUI> keep(popup);  // lives to the end of this call
    auto it = std::find_if(m_stack.begin(), m_stack.end(),
                           [popup](const hop::RefPtr<BasePopUpUI>& p) { return p.get() == popup; });
    if (it != m_stack.end()) m_stack.erase(it);
    if (popup->getParent()) popup->removeFromParent(true);
}

// Only the current mode's screen is forgotten: ending the maze keeps the runner's and the menu's,
// which setGameUi shows when it leaves the maze. The two layers are released here, not detached
// from the parent.
void UIManager::destory() {
    for (hop::RefPtr<BasePopUpUI>& popup : m_stack)
        if (popup && popup->getParent()) popup->removeFromParent(true);
    m_stack.clear();
    if (m_gameUi == GAME_UI_RUNNER) m_runnerUI = hop::RefPtr<hop::Node>();
    if (m_gameUi == GAME_UI_MENU) m_menuUI = hop::RefPtr<hop::Node>();
    if (m_parent) {
        m_popUpLayer = hop::RefPtr<hop::Node>();
        m_infoLayer = hop::RefPtr<hop::Node>();
        m_parent = hop::RefPtr<hop::Node>();
    }
}

void UIManager::playBtnSound() { GameSound::play("btnclick.wav"); }
