// The start panel of the runner, opened from the menu: a new game, or the best level again for
// 5 hearts.
#pragma once

#include "runner/RunnerPopUpUI.h"

#include <functional>

/// A touch outside the panel slides it out and starts nothing. The run starts once the panel has
/// slid out (onHidePop), at the level it leaves in "LastReachDifficultLevel", through what the
/// opener gave setStartRun (the menu fades out to the run).
/// ("Star" is the game's old word for the start panel; the class keeps it.)
class StarPopUpUI : public RunnerPopUpUI {
public:
    /// The hearts a continued game costs.
    static constexpr int kContinueHearts = 5;

    static StarPopUpUI* create();

    /// What starts the run after the slide-out; without it the panel only logs.
    void setStartRun(std::function<void()> startRun) { m_startRun = std::move(startRun); }

    /// New game: slides out and starts at level 0.
    void onPlayGame();
    /// Continue: with 5 hearts or more slides out and starts at the best level; otherwise the
    /// shop's heart page over the panel.
    void onResumeGame();
    /// After the slide-out: pays for a continued game, sets the starting level, starts the run.
    void onHidePop();
    /// "START_GOLD_CHANGE" and "START_HEART_CHANGE": the stored wallet in the labels.
    void onGoldChange();
    void onHeartChange();

    bool isContinue() const { return m_isContinue; }
    hop::Sprite* getPanel() const { return m_panel; }
    hop::BitmapLabel* getGoldLabel() const { return m_goldLabel; }
    hop::BitmapLabel* getHeartLabel() const { return m_heartLabel; }
    hop::BitmapLabel* getBestLabel() const { return m_bestLabel; }
    hop::ImageButton* getNewGameButton() const { return m_newGameButton; }
    hop::ImageButton* getContinueButton() const { return m_continueButton; }

    void onEnter() override;
    void onExit() override;

protected:
    StarPopUpUI() = default;
    void buildContent() override;

private:
    void startRun();

    std::function<void()> m_startRun;
    // In the content root, rebuilt each time the popup becomes active.
    hop::Sprite* m_panel = nullptr;
    hop::BitmapLabel* m_goldLabel = nullptr;
    hop::BitmapLabel* m_heartLabel = nullptr;
    hop::BitmapLabel* m_bestLabel = nullptr;
    hop::ImageButton* m_newGameButton = nullptr;
    hop::ImageButton* m_continueButton = nullptr;
    bool m_isContinue = false;
};
