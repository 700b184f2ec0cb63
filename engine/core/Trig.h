// Sine and cosine of an angle in degrees together, inline, for the frame loop's rotations.
#pragma once

#include <cmath>

namespace hop {

/// Sets s and c to the sine and cosine of an angle in degrees (within 2 ulp of the exact values
/// for angles up to a million degrees; larger ones are first brought back by whole turns). Whole
/// quarter turns come out exact (sin 90 = 1, cos 90 = 0), and the same input gives the same bits
/// on every platform: no libm call. The frame loop turns thousands of nodes a frame, and libm's
/// sincosf was a fifth of such a frame.
inline void sinCosDegrees(float degrees, float& s, float& c) {
    if (!(std::fabs(degrees) < 1.0e6f)) {
        if (std::isnan(degrees) || std::isinf(degrees)) {
            s = c = std::nanf("");
            return;
        }
        degrees = std::fmod(degrees, 360.0f);
    }
    // The nearest quarter turn, and what is left of the angle: |r| <= 45 degrees. Below a million
    // degrees q * 90 is a whole number a float holds, so r is exact. (The floor by conversion:
    // std::floor is a library call on the baseline x86-64 instruction set.)
    const float halfUp = degrees * (1.0f / 90.0f) + 0.5f;
    int quarter = static_cast<int>(halfUp);
    if (static_cast<float>(quarter) > halfUp) --quarter;
    const float q = static_cast<float>(quarter);
    const float r = degrees - q * 90.0f;
    const float x = r * 0.017453292519943295f;
    const float x2 = x * x;
    // Minimax polynomials on [-pi/4, pi/4] (the single-precision ones of the Cephes library).
    const float sinR = x + x * x2 * (-1.6666654611e-1f + x2 * (8.3321608736e-3f + x2 * -1.9515295891e-4f));
    const float cosR =
        1.0f - 0.5f * x2 + x2 * x2 * (4.166664568298827e-2f + x2 * (-1.388731625493765e-3f + x2 * 2.443315711809948e-5f));
    switch (static_cast<unsigned>(quarter) & 3u) {
        case 0: s = sinR; c = cosR; break;
        case 1: s = cosR; c = -sinR; break;
        case 2: s = -sinR; c = -cosR; break;
        default: s = -cosR; c = sinR; break;
    }
}

}  // namespace hop
