// Draws a top-down sheet of every pattern of a catalogue (cells as coloured squares on the grid,
// closed and open sides, pick-up cells and one shortest route) into a PNG file.
#pragma once

#include "tools/patterncheck/CatalogueChecker.h"

#include <string>

namespace patterncheck {

/// Writes the sheet; returns false and logs the path when the file cannot be written.
bool writePreviewSheet(const Catalogue& catalogue, const CheckReport& report, const std::string& path);

}  // namespace patterncheck
