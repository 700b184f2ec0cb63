// Small text helpers of the readers in this folder: trimming and whole-text number parsing.
#pragma once

#include "engine/data/NumberText.h"

#include <cstring>
#include <string>

namespace hop {

/// The text without leading and trailing spaces, tabs and line breaks.
inline std::string trimmed(const char* text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const char* begin = text;
    while (isBlank(*begin)) ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && isBlank(end[-1])) --end;
    return std::string(begin, end);
}

/// Reads the whole text as one number (an optional '+' allowed, the same in every locale);
/// false for empty text, trailing characters or a number out of T's range.
template <typename T>
bool parseWholeNumber(const std::string& text, T& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto result = readNumberText(begin, end, out);
    return begin != end && result.ec == std::errc() && result.ptr == end;
}

}  // namespace hop
