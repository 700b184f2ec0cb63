// The death popup of a run: home, shop, play again, and revive for 2 hearts.
#pragma once

#include "runner/RunnerPopUpUI.h"

/// Shown a second after the runner was lost; the game is not paused under it. It closes itself
/// without animation; revive below 2 hearts opens the shop's heart page over it instead.
class DeathPopUpUI : public RunnerPopUpUI {
public:
    /// The hearts a revive costs.
    static constexpr int kReviveHearts = 2;

    static DeathPopUpUI* create();

    /// Resets the death count, closes and leaves for the menu.
    void onHome();
    /// The shop over this popup, on the page it starts with.
    void onShop();
    /// Closes and starts a new run at level 0 with a full rainbow charge.
    void onAgiain();
    /// With 2 hearts or more: closes, pays 2 hearts and revives the runner; otherwise the heart shop.
    void onRevive();

    hop::Sprite* getPanel() const { return m_panel; }
    hop::ImageButton* getHomeButton() const { return m_buttons[0]; }
    hop::ImageButton* getShopButton() const { return m_buttons[1]; }
    hop::ImageButton* getAgainButton() const { return m_buttons[2]; }
    hop::ImageButton* getReviveButton() const { return m_reviveButton; }

protected:
    DeathPopUpUI() = default;
    void buildContent() override;

private:
    // In the content root, rebuilt each time the popup becomes active.
    hop::Sprite* m_panel = nullptr;
    std::array<hop::ImageButton*, 3> m_buttons{};
    hop::ImageButton* m_reviveButton = nullptr;
};
