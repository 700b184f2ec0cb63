// The layout unit of the game's 2D screens: positions are fractions of the visible width W and
// height H plus multiples of s = W / 640, the width the screens' pictures were drawn for.
#pragma once

#include "engine/core/Director.h"

struct ScreenLayout {
    float W = 0.0f;
    float H = 0.0f;
    float s = 1.0f;

    /// The unit of the visible screen as it is now.
    static ScreenLayout visible() {
        const hop::Size size = hop::Director::getInstance()->getVisibleSize();
        return {size.width, size.height, size.width / 640.0f};
    }
};
