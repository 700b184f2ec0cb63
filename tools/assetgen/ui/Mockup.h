// Screen mock-ups for review: the frames placed as the game's layouts place them, on a 640 x 1280
// screen (s = 1), so sizes, overlaps and legibility can be judged before the game runs.
#pragma once

#include "UiSource.h"
#include "Widgets.h"

#include <map>
#include <string>
#include <vector>

namespace uigen {

/// Writes `<dir>/screen_<name>_<lang>.png` for every screen of the mock-up description, in every
/// language; returns false and logs on an unknown frame, key or texture.
bool writeMockups(const Spec& mockups, const UiSource& source, const std::vector<Frame>& frames,
                  const std::vector<LocalEntry>& entries,
                  const std::map<std::string, const Surface*>& textures, const std::string& dir);

}  // namespace uigen
