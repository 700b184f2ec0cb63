// Sine and cosine in degrees: close to the exact values everywhere, exact on quarter turns.
#include "engine/core/Trig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(Trig, SinCosDegreesIsWithinAFloatsPrecisionAndExactOnQuarterTurns) {
    // Across many turns both ways, against long-double values: within 2e-7 (a float's step near 1).
    double worst = 0.0;
    for (float degrees = -5000.0f; degrees < 5000.0f; degrees += 0.173f) {
        float s = 0.0f, c = 0.0f;
        hop::sinCosDegrees(degrees, s, c);
        const long double radians = static_cast<long double>(degrees) * 3.14159265358979323846264338327950288L / 180.0L;
        worst = std::max(worst, static_cast<double>(std::fabs(s - std::sin(radians))));
        worst = std::max(worst, static_cast<double>(std::fabs(c - std::cos(radians))));
    }
    EXPECT_LT(worst, 2e-7);

    struct Case {
        float degrees;
        float sine, cosine;
    };
    const std::vector<Case> exact = {
        {0.0f, 0.0f, 1.0f},     {90.0f, 1.0f, 0.0f},    {180.0f, 0.0f, -1.0f}, {270.0f, -1.0f, 0.0f},
        {-90.0f, -1.0f, 0.0f},  {360.0f, 0.0f, 1.0f},   {-720.0f, 0.0f, 1.0f}, {450.0f, 1.0f, 0.0f},
    };
    for (const Case& k : exact) {
        float s = 0.5f, c = 0.5f;
        hop::sinCosDegrees(k.degrees, s, c);
        EXPECT_EQ(s, k.sine) << k.degrees;
        EXPECT_EQ(c, k.cosine) << k.degrees;
    }
    // Far past a million degrees: the angle modulo whole turns (1e7 + 80 is 280 degrees on).
    float s = 0.0f, c = 0.0f;
    hop::sinCosDegrees(1.0e7f + 80.0f, s, c);
    const float reduced = std::fmod(1.0e7f + 80.0f, 360.0f);
    EXPECT_NEAR(s, std::sin(reduced * 3.14159265f / 180.0f), 1e-6f);
    EXPECT_NEAR(c, std::cos(reduced * 3.14159265f / 180.0f), 1e-6f);
    // Not a number in, not a number out (never a quarter picked from garbage).
    hop::sinCosDegrees(std::nanf(""), s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    hop::sinCosDegrees(INFINITY, s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

}  // namespace
