// Sine and cosine of an angle in degrees together, inline, for the frame loop's rotations.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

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
    // The nearest quarter turn by the float adder itself: adding 1.5 * 2^23 rounds to a whole
    // number, whose low bits are the quarter modulo 4 (no float-int round trip, no branch: this
    // sits on the critical path of every turning node). Below a million degrees q * 90 is a whole
    // number a float holds, so r, what is left (|r| <= 45 degrees), is exact.
    constexpr float kShifter = 12582912.0f;
    const float shifted = degrees * (1.0f / 90.0f) + kShifter;
    uint32_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const float q = shifted - kShifter;
    const float r = degrees - q * 90.0f;
    const float x = r * 0.017453292519943295f;
    const float x2 = x * x;
    // Minimax polynomials on [-pi/4, pi/4] (the single-precision ones of the Cephes library).
    const float sinR = x + x * x2 * (-1.6666654611e-1f + x2 * (8.3321608736e-3f + x2 * -1.9515295891e-4f));
    const float cosR =
        1.0f - 0.5f * x2 + x2 * x2 * (4.166664568298827e-2f + x2 * (-1.388731625493765e-3f + x2 * 2.443315711809948e-5f));
    // Quarter 1 and 3 swap the two; sine is negative in quarters 2 and 3, cosine in 1 and 2. The
    // signs come from a table and a product by 1 or -1 (exact): flipping the sign bit would take
    // each value to an integer register and back.
    static constexpr float kSineSign[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    static constexpr float kCosineSign[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    const bool swap = bits & 1u;
    s = (swap ? cosR : sinR) * kSineSign[bits & 3u];
    c = (swap ? sinR : cosR) * kCosineSign[bits & 3u];
}

}  // namespace hop
