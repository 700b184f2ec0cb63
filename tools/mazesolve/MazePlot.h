// The difficulty plot of the shipped levels: difficulty in bits by level, drawn with Cairo.
#pragma once

#include <string>
#include <vector>

namespace maze {

/// Draws difficulty (bits) by level index as a PNG at `path`, with a grid every ten levels and
/// every two bits; levels without a difficulty (unsolved) are given as 0 and drawn as gaps.
/// False (with a line on stderr) when the list is empty or the file cannot be written.
bool writeDifficultyPlot(const std::vector<double>& difficulty, const std::string& path);

} // namespace maze
