// Owns the 2D interface over whichever mode runs: the mode's screen, the info layer and the popup stack.
#pragma once

#include "ui/BasePopUpUI.h"

#include "engine/core/Node.h"
#include "engine/core/RefCounted.h"

#include <array>
#include <functional>
#include <vector>

class GameInfoUI;

/// Every popup is made here by its id and lives on one stack, bottom first. Screens and popups of
/// the modes register their factories (registerScreen, registerPopUp) when their classes exist;
/// an id without one is logged and creates nothing.
class UIManager : public hop::RefCounted {
public:
    /// The screens, one per mode.
    enum Game_UI {
        GAME_UI_MENU = 0,    ///< MainUI
        GAME_UI_RUNNER = 1,  ///< GameUI
        GAME_UI_GROUND = 2,  ///< GroundGameUI
        GAME_UI_NONE = 3,    ///< the start: no screen
    };

    using ScreenFactory = std::function<hop::Node*()>;
    using PopUpFactory = std::function<BasePopUpUI*()>;

    /// The manager, created on first use and never destroyed.
    static UIManager* getInstance();

    // ---- Factories of the modes' classes ----------------------------------------------------
    /// The class of a screen (MainUI, GameUI, GroundGameUI): returns an autoreleased node or null.
    void registerScreen(Game_UI ui, ScreenFactory factory);
    /// The class of a popup id 0 ... 8: returns an autoreleased popup or null.
    void registerPopUp(BasePopUpUI::PopUp_UI id, PopUpFactory factory);
    /// Whether a popup id has a class.
    bool hasPopUpClass(BasePopUpUI::PopUp_UI id) const;
    /// The same two by a class's own `create()`.
    template <typename Screen>
    void registerScreenClass(Game_UI ui) {
        registerScreen(ui, [] { return static_cast<hop::Node*>(Screen::create()); });
    }
    template <typename PopUp>
    void registerPopUpClass(BasePopUpUI::PopUp_UI id) {
        registerPopUp(id, [] { return static_cast<BasePopUpUI*>(PopUp::create()); });
    }
    /// The shop is shared by the modes: each registers it unless one of them did.
    void registerSharedShop();

    // ---- Screens ----------------------------------------------------------------------------
    /// Builds the interface in a mode's scene layer: a new hidden popup layer and a new hidden
    /// info layer replace the old ones (removed from wherever they were, their popups with them).
    void init(hop::Node* parentLayer);
    /// Leaves the current screen and enters `ui` (see the screen rules in the source).
    void setGameUi(Game_UI ui);
    Game_UI getGameId() const { return m_gameUi; }
    hop::Node* getParent() const { return m_parent.get(); }
    hop::Node* getPopUpLayer() const { return m_popUpLayer.get(); }
    GameInfoUI* getInfoLayer() const;
    /// The runner's and the menu's screens while they exist (the maze's is not kept).
    hop::Node* getRunnerUI() const { return m_runnerUI.get(); }
    hop::Node* getMenuUI() const { return m_menuUI.get(); }
    /// Shows or hides the info layer, with or without its two level layers.
    void showInfo(bool visible, bool currentLayerVisible);
    /// A popup that showed the info layer is leaving: the layer stays while another open popup
    /// shows it too, and goes otherwise.
    void releaseInfo(const BasePopUpUI* leaving);

    // ---- Popups -----------------------------------------------------------------------------
    /// Makes the popup of an id in the popup layer (not shown, not on the stack); null for an id
    /// outside 0 ... 8 or without a class.
    BasePopUpUI* createPopUp(BasePopUpUI::PopUp_UI id);
    /// Pushes a new popup of the id, unless one with the id is on the stack already.
    void addPopUp(BasePopUpUI::PopUp_UI id);
    /// The first popup of the id from the bottom, or null.
    BasePopUpUI* getPopUpUI(BasePopUpUI::PopUp_UI id) const;
    /// Shows the top popup; with more than one on the stack, the bottom-most one is hidden.
    void showPopUp(bool animated, BasePopUpUI::Popup_Show show, std::function<void()> callback,
                   const hop::Vec2& position);
    /// Hides the top popup.
    void hidePopUp(bool animated, std::function<void()> callback);
    /// Closes the top popup with animation when touches outside it may close it (not blank false).
    void hideBlank();
    /// Takes a popup off the stack and destroys it; with `reshow` the bottom-most popup shows again.
    void removePopUp(bool reshow, BasePopUpUI* popup);
    /// The popups, bottom first.
    const std::vector<hop::RefPtr<BasePopUpUI>>& getPopUpStack() const { return m_stack; }
    /// Removes every popup and forgets the mode's interface (its controller or scene goes away).
    void destory();

    /// Plays the button click ("btnclick.wav", at its volume in the table of sound levels); every
    /// button handler calls it.
    void playBtnSound();

private:
    UIManager() = default;
    hop::Node* createScreen(Game_UI ui);

    // All held by reference, so a scene that went without destory() leaves nothing dangling.
    std::vector<hop::RefPtr<BasePopUpUI>> m_stack;
    hop::RefPtr<hop::Node> m_parent;
    hop::RefPtr<hop::Node> m_popUpLayer;
    hop::RefPtr<hop::Node> m_infoLayer;
    hop::RefPtr<hop::Node> m_runnerUI;
    hop::RefPtr<hop::Node> m_menuUI;
    Game_UI m_gameUi = GAME_UI_NONE;
    std::array<ScreenFactory, 3> m_screenFactories;
    std::array<PopUpFactory, 9> m_popUpFactories;
};
