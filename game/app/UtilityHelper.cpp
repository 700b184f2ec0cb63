// Stateless helpers: localised picture names, picking rays, scenery colours, screenshots, and a
// circle-against-segment test.
#include "app/UtilityHelper.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/DeviceLanguage.h"
#include "engine/data/FileUtils.h"

#include <algorithm>

namespace {

// Looks up localised names in a property list, draws random tints and tests a circle against a
// segment, with no state of its own. The tint generators share two small helpers, one that clamps
// a channel to a byte and one that draws the gap of 40 to 50 between two channels.
uint8_t channel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

int spread() { return hop::randomInt(40, 50); }

}  // namespace

std::string UtilityHelper::getLocalString(const char* key) {
    // Every language other than Chinese falls back to the English table.
    const char* table = hop::getDeviceLanguage() == hop::Language::Chinese ? "chinese.plist" : "english.plist";
    hop::Value dictionary = hop::FileUtils::getInstance().readPropertyList(table);
    if (dictionary.getType() != hop::Value::Type::Map || dictionary.asValueMap().empty()) {
        HOP_ASSERT(false, "cannot create dictionary");
        return std::string();
    }
    const hop::ValueMap& entries = dictionary.asValueMap();
    // A null key is looked up as empty text, because building a std::string from null is
    // undefined.
    auto it = entries.find(key ? key : "");
    return it == entries.end() ? std::string() : it->second.asString();
}

hop::Color3B UtilityHelper::randomColor(int minSum, int minSpread) {
    // Draws are thrown away until one fits, so the bounds must be reachable: minSpread at most
    // 253, and minSum at most 765 minus minSpread, or the loop never ends. With bounds 400 and
    // 100, (200, 150, 90) passes with sum 440 and spread 110.
    while (true) {
        int r = hop::randomInt(2, 255);
        int g = hop::randomInt(2, 255);
        int b = hop::randomInt(2, 255);
        int high = std::max({r, g, b});
        int low = std::min({r, g, b});
        if (high - low >= minSpread && r + g + b >= minSum) return {channel(r), channel(g), channel(b)};
    }
}

// Each generator draws in the documented order, so a seeded run repeats its colours.
hop::Color3B UtilityHelper::randomRedColor() {
    int r = hop::randomInt(252, 255);
    int v = hop::randomInt(132, 200);
    return {channel(r), channel(v), channel(v)};
}

hop::Color3B UtilityHelper::randomOrangeColor() {
    int r = hop::randomInt(252, 255);
    int v = hop::randomInt(200, 238);
    int d = spread();
    // With v = 220 and d = 45 the colour is (r, 220, 175); blue stays between 150 and 198.
    return {channel(r), channel(v), channel(v - d)};
}

hop::Color3B UtilityHelper::randomYellowColor() {
    int r = hop::randomInt(252, 255);
    int g = hop::randomInt(252, 255);
    int b = hop::randomInt(103, 203);
    return {channel(r), channel(g), channel(b)};
}

hop::Color3B UtilityHelper::randomGreenColor() {
    int v = hop::randomInt(200, 234);
    int g = hop::randomInt(238, 252);
    int d = spread();
    return {channel(v), channel(g), channel(v - d)};
}

hop::Color3B UtilityHelper::randomCyanColor() {
    int v = hop::randomInt(238, 250);
    int b = hop::randomInt(252, 255);
    int d = spread();
    return {channel(v - d), channel(v), channel(b)};
}

hop::Color3B UtilityHelper::randomBlueColor() {
    int v = hop::randomInt(186, 230);
    int b = hop::randomInt(252, 255);
    int d = spread();
    return {channel(v - d), channel(v), channel(b)};
}

hop::Color3B UtilityHelper::randompurpleColor() {
    int v = hop::randomInt(209, 240);
    // The gap is drawn before blue here, while the cyan and blue generators draw it last; swapping
    // the draws would change seeded colours.
    int d = spread();
    int b = hop::randomInt(252, 255);
    return {channel(v), channel(v - d), channel(b)};
}

bool UtilityHelper::checkCircleIntersectWithSegment(const hop::Vec2& c, float r, const hop::Vec2& a,
                                                    const hop::Vec2& b) {
    hop::Vec2 ab = b - a;
    float length = glm::length(ab);
    if (length <= 0.0f) return glm::length(c - a) <= r;  // a point: inside the circle or not
    hop::Vec2 u = ab / length;
    hop::Vec2 ac = c - a;
    float t = glm::dot(ac, u);
    // This is the squared distance from the centre to the endless line, ac² - t², compared with
    // r². For r = 1, centre (0, 0) and a line at height 0.5 from a = (2, 0.5), 4.25 is not above 1
    // + 4, so the test goes on.
    if (glm::dot(ac, ac) > r * r + t * t) return false;
    hop::Vec2 toA = a - c;
    hop::Vec2 toB = b - c;
    float la = glm::length(toA);
    float lb = glm::length(toB);
    if (la <= 0.0f || lb <= 0.0f) return true;  // an end on the centre
    // The line alone is not enough: the ends must lie on opposite sides as seen from the centre.
    // Ends (-2, 0.5) and (2, 0.5) give a negative product and true; (2, 0.5) and (4, 0.5) give a
    // positive one and false.
    return glm::dot(toA / la, toB / lb) <= 0.0f;
}
