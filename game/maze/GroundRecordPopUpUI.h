// The record popup, after a help replay: Back plays the level for real (menu) or returns to the run.
#pragma once

#include "maze/GroundPopUpUI.h"

class GroundRecordPopUpUI : public GroundPopUpUI {
public:
    static GroundRecordPopUpUI* create();
    ~GroundRecordPopUpUI() override;

    void onBack();
    /// After the slide out (static: the popup is gone by then).
    static void onBackHideEnd();

protected:
    GroundRecordPopUpUI() = default;
    void buildContent() override;
};
