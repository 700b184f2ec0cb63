// Stateless helpers: localised picture names, picking rays, scenery colours, screenshots, and a
// circle-against-segment test.
#pragma once

#include "engine/core/Types.h"

#include <functional>
#include <string>

class UtilityHelper {
public:
    /// The localised picture (or, for "FONT_NUMBER", font file) for a key in the device language;
    /// empty for a key the table lacks. The table is read afresh on every call.
    static std::string getLocalString(const char* key);

    // Scenery colours (every draw comes from the engine's shared random generator)
    /// Draws each channel in [2, 255] until the spread (max - min) and the sum reach the bounds.
    static hop::Color3B randomColor(int minSum, int minSpread);
    static hop::Color3B randomRedColor();
    static hop::Color3B randomOrangeColor();
    static hop::Color3B randomYellowColor();
    static hop::Color3B randomGreenColor();
    static hop::Color3B randomCyanColor();
    static hop::Color3B randomBlueColor();
    static hop::Color3B randompurpleColor();

    /// True when the segment a-b comes within `radius` of `centre` and is seen from the centre
    /// under an angle of 90 degrees or more.
    static bool checkCircleIntersectWithSegment(const hop::Vec2& centre, float radius, const hop::Vec2& a,
                                                const hop::Vec2& b);
};
