// Contact sheets for review: every frame of a sprite sheet in one language, named, on a backdrop.
#pragma once

#include "Widgets.h"

#include <string>
#include <vector>

namespace uigen {

/// Writes `<dir>/<sheet>_<lang>.png` showing the frames of the sheet shared by all languages plus
/// those of `lang`, each with its name; returns false and logs when the file cannot be written.
bool writeContactSheet(const std::string& sheet, const std::string& lang, const std::vector<const Frame*>& frames,
                       const std::string& dir);

/// Writes `<dir>/<name>.png` showing the given images side by side with their names.
bool writeImageStrip(const std::string& name, const std::vector<std::pair<std::string, const Surface*>>& images,
                     const std::string& dir);

}  // namespace uigen
