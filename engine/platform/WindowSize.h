// The first size of a desktop window (asked for, last used, or fitted to the display) and where
// the last one is kept.
#pragma once

#include <string>

namespace hop {

/// What the first window size is chosen from; a 0 width means "not known".
struct WindowSizeRequest {
    int givenWidth = 0, givenHeight = 0;      ///< --window WxH
    int savedWidth = 0, savedHeight = 0;      ///< the window as it was when the last run ended
    int displayWidth = 0, displayHeight = 0;  ///< the display's usable area (without panels)
    float aspect = 0.5f;                      ///< width : height of the design area
};

struct WindowSizeChoice {
    int width = 0;
    int height = 0;
    const char* reason = "";  ///< for the log: "asked for", "last used", "fits the display", "default"
};

/// The size asked for wins; then the last size, while it still fits the display; then the
/// largest window of the design's aspect within 90 % of the display's usable height (and its
/// width); with nothing known, 540 x 1080.
WindowSizeChoice chooseWindowSize(const WindowSizeRequest& request);

/// The largest window of this aspect (width / height) whose height is at most 90 % of the usable
/// height and whose width fits the usable width; never below 1 x 1.
void fitWindowToDisplay(int displayWidth, int displayHeight, float aspect, int& width, int& height);

/// Reads the window size kept in a settings file (a property list dictionary); false, with
/// nothing logged, when there is no file, and false with one log line when it is broken.
bool readSavedWindowSize(const std::string& settingsPath, int& width, int& height);
/// Keeps the window size in the settings file, leaving its other entries as they are; false
/// (logged) when it cannot be written.
bool writeSavedWindowSize(const std::string& settingsPath, int width, int height);

}  // namespace hop
