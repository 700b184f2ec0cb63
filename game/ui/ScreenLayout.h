// The layout unit of the game's 2D screens: positions are fractions of the visible width W and
// height H plus multiples of s = W / 640, the width the screens' pictures were drawn for.
#pragma once

#include "engine/core/Director.h"

struct ScreenLayout {
    float W = 0.0f;
    float H = 0.0f;
    float s = 1.0f;

    /// Numbers are placed by their measured width: the scale at which a node of this content size
    /// fits a box of maxWidth x maxHeight (screen units), `scale` at most (a label shrinks, never grows).
    static float fitScale(const hop::Size& content, float scale, float maxWidth, float maxHeight) {
        float fit = scale;
        if (content.width * fit > maxWidth && content.width > 0.0f) fit = maxWidth / content.width;
        if (content.height * fit > maxHeight && content.height > 0.0f) fit = maxHeight / content.height;
        return fit;
    }

    /// The unit of the visible screen as it is now.
    static ScreenLayout visible() {
        const hop::Size size = hop::Director::getInstance()->getVisibleSize();
        return {size.width, size.height, size.width / 640.0f};
    }
};
