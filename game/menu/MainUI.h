// The start screen's buttons: title, sound switch, shop and the two mode buttons, and the back key.
#pragma once

#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Event.h"

namespace hop {
class Event;
class ImageButton;
class Sprite;
}  // namespace hop

class MenuScene;

/// The mode buttons stay transparent and untouchable until the menu scene sends
/// "MAIN_SHOW_MODE_BTN"; "MENU_HIDE_MODE_BTN" fades them out again. Rank and rate exist hidden.
class MainUI : public hop::Layer {
public:
    static MainUI* create();

    /// Registers the menu's screen and popups with the UI manager (the shop too, unless a mode
    /// did already). The menu scene calls it before it asks for its screen.
    static void registerClasses();

    // ---- Event handlers ---------------------------------------------------------------------
    /// "MAIN_SHOW_MODE_BTN": the mode panel fades in and its buttons take touches after 0.5 s.
    /// During a fade-out it waits for its end, and is dropped if the character popup is open then.
    void onShowModeBtn();
    /// "MENU_HIDE_MODE_BTN": the buttons stop taking touches and the panel fades out.
    void onHideModeBtn();
    void fadeinEnd(bool enabled);
    void fadeoutEnd();
    /// Whether a popup is open over the menu (one that has begun to close does not count).
    static bool isPopUpOpen();
    static constexpr const char* kShowWhenClearKey = "show_mode_buttons_when_clear";

    // ---- Buttons ----------------------------------------------------------------------------
    void onMazeGame();
    void onPlayRainbowGame();
    void onSound();
    void onRank();
    void onShop();
    void onComment();
    /// The back key (on release): leaves the app through the host unless a popup is open.
    void onKeyPressed(hop::KeyCode key, hop::Event* event);
    /// M, on press, is the sound button where a touch would reach it (no popup over the menu).
    void onPlayKey(hop::KeyCode key);

    void onEnter() override;
    void onExit() override;

    // ---- Parts --------------------------------------------------------------------------------
    hop::Layer* getModePanel() const { return m_modePanel; }
    hop::ImageButton* getMazeButton() const { return m_mazeButton; }
    hop::ImageButton* getRainbowButton() const { return m_rainbowButton; }
    hop::ImageButton* getSoundButton() const { return m_soundButton; }
    hop::ImageButton* getShopButton() const { return m_shopButton; }
    hop::ImageButton* getRankButton() const { return m_rankButton; }
    hop::ImageButton* getRateButton() const { return m_rateButton; }
    hop::Sprite* getTitle() const { return m_title; }
    bool isHiding() const { return m_hiding; }
    bool isShowAfterHide() const { return m_showAfterHide; }

protected:
    MainUI() = default;
    bool init() override;

private:
    /// The menu scene under this screen (the UI manager's parent layer), or null.
    MenuScene* getMenuScene() const;

    // Children of this layer (the mode buttons of the mode panel); null when their picture is missing.
    hop::Layer* m_modePanel = nullptr;
    hop::ImageButton* m_mazeButton = nullptr;
    hop::ImageButton* m_rainbowButton = nullptr;
    hop::ImageButton* m_soundButton = nullptr;
    hop::ImageButton* m_shopButton = nullptr;
    hop::ImageButton* m_rankButton = nullptr;
    hop::ImageButton* m_rateButton = nullptr;
    hop::Sprite* m_title = nullptr;
    bool m_hiding = false;
    bool m_showAfterHide = false;  // a show came during the fade-out
    // Registered while this screen is active; held here too, so removing them is safe even after
    // the dispatcher dropped every listener.
    hop::RefPtr<hop::EventListenerCustom> m_showListener;
    hop::RefPtr<hop::EventListenerCustom> m_hideListener;
};
