// The maze HUD: level number or reward preview, give-up, buy-hearts and help buttons, the rules
// overlay, and the place where a level's outcome arrives (reward, progress, popups).
#pragma once

#include <functional>
#include <string>

#include "engine/core/Layer.h"

namespace hop {
class BitmapLabel;
class Event;
class ImageButton;
class LayerColor;
enum class KeyCode;
}  // namespace hop

class GroundGameUI : public hop::Layer {
public:
    static GroundGameUI* create();
    ~GroundGameUI() override;

    /// Registers the maze screen and the maze popups (and the shop) with the UI manager.
    static void registerClasses();

    // Buttons
    void onGiveUp();
    void onShopBuyHeart();
    void onHelp();
    /// Rebuilds the level being played at once, for nothing (also the R key).
    void onRestart();
    /// For 40 gold, points at the next move of a win from the board as it stands; nothing is
    /// charged when no win is left (the toast says so and the restart button beckons).
    void onHint();
    /// Opens the levels popup (from the menu only).
    void onLevels();
    // Events
    void onVelloxWin();
    void onVelloxLose();
    void onGroundRecordEnd();
    void onShowAda();
    void onChangeMazeLevel();
    /// Refreshes the count of stones left from the board on show.
    void onStonesChange();
    /// The back key, on release: opens the give-up popup unless the shop or that popup is open.
    void onKeyReleased(hop::KeyCode code, hop::Event* event);
    /// The move keys, on press, where a touch would reach the board: not under a popup; while the
    /// rules show, a key hides them as a touch does.
    void onKeyPressed(hop::KeyCode code, hop::Event* event);
    // Callbacks with no effect
    void onLosePopupEnd() {}
    void onShowAdaDelayTime() {}

    bool isTipsShowing() const { return m_tipsShowing; }
    hop::LayerColor* getRulesOverlay() const { return m_rulesOverlay; }
    hop::BitmapLabel* getLevelLabel() const { return m_levelLabel; }
    hop::ImageButton* getHelpButton() const { return m_helpButton; }
    hop::ImageButton* getRestartButton() const { return m_restartButton; }
    hop::ImageButton* getHintButton() const { return m_hintButton; }
    hop::ImageButton* getLevelsButton() const { return m_levelsButton; }
    hop::BitmapLabel* getStonesLabel() const { return m_stonesLabel; }

    /// The price of the one-move hint.
    static constexpr int kHintPrice = 40;

    void onEnter() override;
    void onExit() override;

protected:
    GroundGameUI() = default;
    bool init() override;

private:
    /// Shrinks the level number to the room beside its caption.
    void fitLevelLabel();
    void openGiveUp();
    void addPlayButtons(float W, float H, float s, bool fromRun);
    /// A button of two sheet frames (normal, pressed) centred at (x, y), scaled by s; null when missing.
    hop::ImageButton* addFrameButton(const std::string& normal, const std::string& pressed, float x, float y, float s,
                                     std::function<void()> handler);

    bool m_tipsShowing = false;
    hop::LayerColor* m_rulesOverlay = nullptr;  // children of this layer
    hop::BitmapLabel* m_levelLabel = nullptr;
    float m_levelScale = 1.0f;      // the level number's scale when it fits
    float m_levelMaxWidth = 0.0f;   // the room between the caption and the pause button
    hop::ImageButton* m_helpButton = nullptr;
    hop::ImageButton* m_restartButton = nullptr;
    hop::ImageButton* m_hintButton = nullptr;
    hop::ImageButton* m_levelsButton = nullptr;
    hop::BitmapLabel* m_stonesLabel = nullptr;
};
