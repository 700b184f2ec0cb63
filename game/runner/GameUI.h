// The runner's control layer: pause, the 3-2-1 count-down that ends a pause, the shop shortcuts,
// help, the rainbow skill button and the lose sequence that leads to the death popup.
#pragma once

#include "ui/ScreenLayout.h"

#include "engine/core/Layer.h"

#include <set>

namespace hop {
class Event;
class ImageButton;
class LayerColor;
class Sprite;
class Touch;
enum class KeyCode;
}  // namespace hop

class RegionButton;
class SkillButton;

/// Made by the UI manager as the runner screen (GAME_UI_RUNNER). A pause freezes every target of
/// the scheduler once the pause popup has slid in; "continue" counts 3, 2, 1 over the frozen run
/// on a timer scheduled after the freeze, then thaws what the pause froze. The HUD listens to six
/// events while it is in the running scene: "RUNNER_RECOVER_PAUSE", "RUNNER_PAUSE_RESUME",
/// "RUNNER_LOSE", "GAME_PAUSE", "RUNNER_ADD_PRODUCT", "CHANGE_RAINBOW_CHANGE_LIFE_STATUS".
class GameUI : public hop::Layer {
public:
    /// Seconds per step of the count-down, and from the loss to the death popup.
    static constexpr float kCountSeconds = 1.0f;
    static constexpr float kLoseDelaySeconds = 1.0f;

    /// The HUD, or null when its skill button cannot be made.
    static GameUI* create();
    ~GameUI() override;

    /// Registers the runner screen and the start, pause and death popups (and the shop unless a
    /// mode did) with the UI manager; the run controller and the menu call it before they use them.
    static void registerClasses();

    /// The deaths since the count was last reset (shared by every HUD); every third one marks
    /// "show ads" once its death popup has slid in.
    static void setDeadCount(int count) { m_DeadCount = count; }
    static int getDeadCount() { return m_DeadCount; }

    // ---- Buttons and input ------------------------------------------------------------------
    /// The pause button: pauses unless the run is lost.
    void onPause();
    /// Shows the help overlay (the next touch anywhere hides it).
    void onHelp();
    /// The plus buttons: the shop on its not-enough-gold notice or its heart page; the run
    /// freezes once the shop has slid in.
    void onShopBuyGold();
    void onShopBuyHeart();
    /// The back key, on release: pauses once (until the count-down has ended).
    void onKeyReleased(hop::KeyCode code, hop::Event* event);
    /// The play keys, on press, where a touch would reach: the hop keys go to the terrain layer,
    /// R or E press the skill button, P the pause button; any key hides the help as a touch does.
    /// Nothing while paused, lost, in the shop or under a popup (a touch there meets the mask).
    void onKeyPressed(hop::KeyCode code, hop::Event* event);
    /// The pause mask's touch handler: claims (and swallows) every touch while paused.
    bool onTouchBegan(hop::Touch* touch, hop::Event* event);

    // ---- Events -----------------------------------------------------------------------------
    /// "GAME_PAUSE" (the app went to the background): pauses unless lost, in the shop or paused.
    void onPauseEvent();
    /// "RUNNER_RECOVER_PAUSE": the count-down, then the run resumes.
    void onRecoverPause();
    /// "RUNNER_PAUSE_RESUME": thaws the run at once (the change to the menu follows).
    void onEventSetResume();
    /// "RUNNER_LOSE": counts the death, stores the rainbow charge, the death popup after 1 s.
    void onRunnerLose();
    /// "RUNNER_ADD_PRODUCT" (the shop closed): the count-down when the shop was opened here.
    void onShopBuyEvenet();
    /// "CHANGE_RAINBOW_CHANGE_LIFE_STATUS" (a revive): the run is no longer lost.
    void onChangeLifeStatus();

    // ---- Steps of the sequences -------------------------------------------------------------
    void showPause();
    void showPopupEnd();
    /// Freezes every update, timer and action that exists now; what it froze is kept for setResume.
    void setPause();
    /// Thaws everything the HUD froze.
    void setResume();
    void onResumeAn(float dt);
    void onDelayTimeRunnerLose();
    void onShowLosePopUpEnd();

    // ---- State and parts --------------------------------------------------------------------
    int getCount() const { return m_count; }
    bool isPaused() const { return m_isPause; }
    bool isHelpShown() const { return m_isHelpShow; }
    bool isLose() const { return m_isLose; }
    bool isShop() const { return m_isShop; }
    bool isBackKey() const { return m_isBackKey; }
    /// Whether a pause of this HUD holds the run frozen.
    bool isFrozen() const { return !m_frozenTargets.empty(); }
    bool isCountingDown() const;
    hop::LayerColor* getPauseMask() const { return m_pauseMask; }
    hop::Sprite* getCountDown() const { return m_countDown; }
    hop::ImageButton* getPauseButton() const { return m_pauseButton; }
    hop::LayerColor* getHelpLayer() const { return m_helpLayer; }
    SkillButton* getSkillButton() const { return m_skillButton; }
    RegionButton* getGoldPlusButton() const { return m_goldPlusButton; }
    RegionButton* getHeartPlusButton() const { return m_heartPlusButton; }
    RegionButton* getHelpButton() const { return m_helpButton; }

    void onEnter() override;
    void onExit() override;

protected:
    GameUI() = default;
    bool init() override;

private:
    /// Scales a node to the layout unit, places it and adds it (a null node is left out).
    void place(hop::Node* node, const ScreenLayout& layout, float x, float y);
    /// The wallet's plus buttons, the pause button and the help button.
    void buildButtons(const ScreenLayout& layout);
    bool buildSkillButton(const ScreenLayout& layout);
    bool buildPauseMask(const ScreenLayout& layout);
    /// The help overlay with its tips, shown at once to a player who never passed level 0.
    bool buildHelpLayer(const ScreenLayout& layout);
    void openShop(int shopType);
    void showCountDownPicture(int count);
    void stopCountDown();

    static int m_DeadCount;

    int m_count = 3;
    bool m_isPause = false;
    bool m_isHelpShow = false;
    bool m_isLose = false;
    bool m_isShop = false;
    bool m_isBackKey = false;
    std::set<void*> m_frozenTargets;  // what setPause froze, thawed by setResume
    // Children of this layer (the tips are children of the help layer); they live as long as it.
    hop::LayerColor* m_pauseMask = nullptr;
    hop::Sprite* m_countDown = nullptr;
    hop::ImageButton* m_pauseButton = nullptr;
    hop::LayerColor* m_helpLayer = nullptr;
    SkillButton* m_skillButton = nullptr;
    RegionButton* m_goldPlusButton = nullptr;
    RegionButton* m_heartPlusButton = nullptr;
    RegionButton* m_helpButton = nullptr;
};
