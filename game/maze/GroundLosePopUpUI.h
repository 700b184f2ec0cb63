// The lose popup: Restart (menu) or Back (run), and Help, which buys the replay of the level's
// winning record for 320 gold or opens the shop when the gold is short.
#pragma once

#include "maze/GroundPopUpUI.h"

class GroundLosePopUpUI : public GroundPopUpUI {
public:
    /// Gold the help replay costs.
    static constexpr int kHelpPrice = 320;

    static GroundLosePopUpUI* create();
    ~GroundLosePopUpUI() override;

    void onBack();
    void onHelpRecover();
    /// After the slide out of Restart or Back: the same level again (menu) or back to the run.
    static void onBackHideEnd();

protected:
    GroundLosePopUpUI() = default;
    void buildContent() override;
};
