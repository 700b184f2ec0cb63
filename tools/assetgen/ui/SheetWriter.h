// Packs painted frames into one atlas per sprite sheet and writes the atlas PNG and its property
// list (frame, offset, rotated, sourceSize, sourceColorRect; metadata format 2).
#pragma once

#include "Widgets.h"

#include <string>
#include <vector>

namespace uigen {

/// Where one frame landed in its atlas.
struct PackedFrame {
    const Frame* frame;
    int x, y;
};

/// One packed atlas.
struct PackedSheet {
    std::string name;  // "common_ui"
    int width = 0, height = 0;
    std::vector<PackedFrame> frames;  // in frame-name order
};

/// Packs the frames of one sheet into the smallest power-of-two atlas (up to 4096) with a padding
/// of 2 pixels; frame order does not change the result. Returns false and logs when they do not fit.
bool packSheet(const std::string& name, const std::vector<const Frame*>& frames, PackedSheet& out);

/// Writes `<dir>/<name>.png` and `<dir>/<name>.plist`; returns false and logs on failure.
bool writeSheet(const PackedSheet& sheet, const std::string& dir);

}  // namespace uigen
