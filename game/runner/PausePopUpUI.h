// The pause popup of a run: home, shop and continue, over a frozen run.
#pragma once

#include "runner/RunnerPopUpUI.h"

/// Shown while the whole game is paused, when no action runs: it opens the shop and closes
/// itself without animation.
class PausePopUpUI : public RunnerPopUpUI {
public:
    static PausePopUpUI* create();

    /// Closes, thaws the run ("RUNNER_PAUSE_RESUME") and leaves for the menu.
    void onHome();
    /// The shop over this popup, on the page it starts with.
    void onShop();
    /// Closes and asks the HUD for its count-down ("RUNNER_RECOVER_PAUSE").
    void onContinue();

    hop::Sprite* getPanel() const { return m_panel; }
    hop::ImageButton* getHomeButton() const { return m_buttons[0]; }
    hop::ImageButton* getShopButton() const { return m_buttons[1]; }
    hop::ImageButton* getContinueButton() const { return m_buttons[2]; }

protected:
    PausePopUpUI() = default;
    void buildContent() override;

private:
    // In the content root, rebuilt each time the popup becomes active.
    hop::Sprite* m_panel = nullptr;
    std::array<hop::ImageButton*, 3> m_buttons{};
};
