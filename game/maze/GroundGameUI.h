// The maze HUD: level number or reward preview, give-up, buy-hearts and help buttons, the rules
// overlay, and the place where a level's outcome arrives (reward, progress, popups).
#pragma once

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
    // Events
    void onVelloxWin();
    void onVelloxLose();
    void onGroundRecordEnd();
    void onShowAda();
    void onChangeMazeLevel();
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

    void onEnter() override;
    void onExit() override;

protected:
    GroundGameUI() = default;
    bool init() override;

private:
    void openGiveUp();

    bool m_tipsShowing = false;
    hop::LayerColor* m_rulesOverlay = nullptr;  // children of this layer
    hop::BitmapLabel* m_levelLabel = nullptr;
    hop::ImageButton* m_helpButton = nullptr;
};
