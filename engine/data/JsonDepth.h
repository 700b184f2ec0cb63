// How deep arrays and objects nest in a JSON text, found without recursion or allocation.
#pragma once

#include <cstddef>

namespace hop {

/// The deepest nesting of arrays and objects in a JSON text (0 for a bare value), counted by one
/// pass over the bytes that skips strings; stops early and returns limit + 1 once the text nests
/// deeper than limit. Malformed text is measured as far as it goes: checking it is the parser's
/// job. A depth check before a recursive reader keeps a hostile file from overflowing the stack.
int measureJsonDepth(const char* text, size_t size, int limit);

}  // namespace hop
