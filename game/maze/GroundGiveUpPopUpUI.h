// The give-up popup: OK leaves the maze (to the menu or back to the run), Cancel closes it.
#pragma once

#include "maze/GroundPopUpUI.h"

class GroundGiveUpPopUpUI : public GroundPopUpUI {
public:
    static GroundGiveUpPopUpUI* create();
    ~GroundGiveUpPopUpUI() override;

    void onOK();
    void onBack();

protected:
    GroundGiveUpPopUpUI() = default;
    void buildContent() override;
};
