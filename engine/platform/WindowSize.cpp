// The first size of a desktop window (asked for, last used, or fitted to the display) and where
// the last one is kept.
#include "engine/platform/WindowSize.h"

#include "engine/core/Log.h"
#include "engine/data/PropertyList.h"
#include "engine/data/Value.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace hop {
namespace {

// Picks the first size of the window from several candidates and keeps the last one in a property
// list file. readSavedWindowSize and writeSavedWindowSize share two keys in that file, while
// chooseWindowSize works only on the numbers in its request and touches no file. The same range
// check, plausible, is applied to the given, saved and display sizes, so a zero, negative or huge
// side makes that candidate count as not known. fitWindowToDisplay does the arithmetic when only
// the display is left to go by.
constexpr float kDisplayShare = 0.9f;  // room for the title bar and a panel the usable area misses
constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 1080;
constexpr int kLargestSide = 16384;
const char* const kWidthKey = "windowWidth";
const char* const kHeightKey = "windowHeight";

bool plausible(int width, int height) {
    return width >= 1 && height >= 1 && width <= kLargestSide && height <= kLargestSide;
}

}  // namespace

void fitWindowToDisplay(int displayWidth, int displayHeight, float aspect, int& width, int& height) {
    // Written as a negation so that NaN, which fails every comparison, also falls back to 0.5; the
    // division by aspect below needs a positive value.
    if (!(aspect > 0.0f)) aspect = 0.5f;
    // For a usable area of 1920 x 1085 and aspect 0.5: tallest is 976, the width 488 and the
    // height 488 / 0.5 = 976.
    const float tallest = std::floor(displayHeight * kDisplayShare);
    width = static_cast<int>(std::floor(tallest * aspect));
    if (width > displayWidth) width = displayWidth;  // a display narrower than the window's aspect
    width = std::max(width, 1);
    // The height is worked out again from the final width, so a narrow display shrinks both sides:
    // with 400 pixels of width and aspect 0.5 the window becomes 400 x 800.
    height = std::max(static_cast<int>(std::lround(width / aspect)), 1);
}

WindowSizeChoice chooseWindowSize(const WindowSizeRequest& r) {
    WindowSizeChoice choice;
    const bool displayKnown = plausible(r.displayWidth, r.displayHeight);
    // A size asked for is taken even when it is larger than the display; only a saved size has to
    // fit a known one.
    if (plausible(r.givenWidth, r.givenHeight)) {
        choice = {r.givenWidth, r.givenHeight, "asked for"};
    } else if (plausible(r.savedWidth, r.savedHeight) &&
               (!displayKnown || (r.savedWidth <= r.displayWidth && r.savedHeight <= r.displayHeight))) {
        choice = {r.savedWidth, r.savedHeight, "last used"};
    } else if (displayKnown) {
        choice.reason = "fits the display";
        fitWindowToDisplay(r.displayWidth, r.displayHeight, r.aspect, choice.width, choice.height);
    } else {
        choice = {kDefaultWidth, kDefaultHeight, "default"};
    }
    return choice;
}

bool readSavedWindowSize(const std::string& settingsPath, int& width, int& height) {
    // With an error code the check does not throw on a file system error; it just yields false.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(settingsPath, ec)) return false;
    Value settings = readPropertyListFile(settingsPath);  // a broken file is logged by the reader
    if (settings.getType() != Value::Type::Map) {
        logWarning("WindowSize: [%s] holds no settings; the window fits the display", settingsPath.c_str());
        return false;
    }
    const ValueMap& map = settings.asValueMap();
    auto w = map.find(kWidthKey);
    auto h = map.find(kHeightKey);
    if (w == map.end() || h == map.end()) return false;
    // The types are checked before asInt is called, and the outputs are written only after both
    // values pass, so a false return leaves the caller's width and height alone.
    if (w->second.getType() != Value::Type::Int || h->second.getType() != Value::Type::Int ||
        !plausible(w->second.asInt(), h->second.asInt())) {
        logWarning("WindowSize: [%s] holds no usable window size; the window fits the display", settingsPath.c_str());
        return false;
    }
    width = w->second.asInt();
    height = h->second.asInt();
    return true;
}

bool writeSavedWindowSize(const std::string& settingsPath, int width, int height) {
    // Starts from the entries already in the file, so that writing the whole map back keeps them;
    // with no file or no dictionary in it the map starts empty.
    ValueMap map;
    std::error_code ec;
    if (std::filesystem::is_regular_file(settingsPath, ec)) {
        Value old = readPropertyListFile(settingsPath);
        if (old.getType() == Value::Type::Map) map = old.asValueMap();
    }
    map[kWidthKey] = Value(width);
    map[kHeightKey] = Value(height);
    return writePropertyListFile(Value(map), settingsPath);
}

}  // namespace hop
