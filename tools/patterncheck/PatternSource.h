// Reads the authored form of the catalogue: one block per pattern, a header line and five rows
// of seven cell letters drawn as seen from above (farthest row first).
#pragma once

#include "tools/patterncheck/Catalogue.h"

#include <string>
#include <vector>

namespace patterncheck {

/// Turns source text into a catalogue; every cell gets the PosX, PosY and PosZ of its grid place
/// (PosY 0: the models' tops then meet the runner's feet) and is appended row by row, nearest row first. Returns false and
/// appends "line N: reason" messages to errors when the text is not well formed.
///
///     # a comment
///     pattern NAME type=T fade=F
///     . b b b b b .      <- row 4 (farthest), columns -3 … 3
///     . . . . . . .
///     . B . . . N .
///     . b b b b b .
///     . b b b b b .      <- row 0 (nearest)
///
/// Letters: '.' no cell, b = terrain1 (plain block), v = terrain2 (bevelled block),
/// n = terrain3 (narrow plank along the track), h = terrain3 turned a quarter about y (a crossbeam:
/// narrow along the track, so a super jump landing half-way between rows misses it), i = terrain4
/// (island slab); a capital letter is a cell of type 2
/// (it may carry a pick-up or a bird), a small one a cell of type 1.
bool parsePatternSource(const std::string& text, Catalogue& out, std::vector<std::string>& errors);

/// The source letter of a cell (the inverse of the table above), '?' for an unknown model.
char getCellLetter(const CellRecord& cell);

}  // namespace patterncheck
