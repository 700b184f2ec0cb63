// The win popup: the reward (run) or Next (menu, while levels remain), and Back.
#pragma once

#include "maze/GroundPopUpUI.h"

namespace hop {
class ImageButton;
}

class GroundWinPopUpUI : public GroundPopUpUI {
public:
    static GroundWinPopUpUI* create();
    ~GroundWinPopUpUI() override;

    void onNext();
    void onBack();
    /// After the slide out of Next: the HUD shows the new level number and the next level builds.
    static void onHideNextPopUpEnd();
    /// After the slide out of Back: to the menu or back to the run.
    static void onHideBackPopUpEnd();

    hop::ImageButton* getNextButton() const { return m_nextButton; }
    hop::ImageButton* getBackButton() const { return m_backButton; }

protected:
    GroundWinPopUpUI() = default;
    void buildContent() override;

private:
    hop::ImageButton* m_nextButton = nullptr;  // in the content root, rebuilt with it
    hop::ImageButton* m_backButton = nullptr;
};
