// Numbers to and from text the same way in every locale and on every target (desktop and browser).
#pragma once

#include <charconv>
#include <string>
#include <system_error>
#include <type_traits>

namespace hop {

// ---- Reading ------------------------------------------------------------------------------------
// The rules of std::from_chars in its general format: an optional '-', decimal digits with an
// optional point and exponent, or "inf", "infinity", "nan"; no '+', no blanks, no hex. A number
// past the type's range (too large, or so small it rounds to zero) gives
// std::errc::result_out_of_range and leaves `out` untouched; text that starts no number gives
// std::errc::invalid_argument.

/// Reads a double from [begin, end); ptr is one past the last character read.
std::from_chars_result readNumberText(const char* begin, const char* end, double& out);
/// Reads a float from [begin, end), rounded once from the text (not through a double).
std::from_chars_result readNumberText(const char* begin, const char* end, float& out);

/// Reads an integer of type T (base 10) from [begin, end), as std::from_chars does.
template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
std::from_chars_result readNumberText(const char* begin, const char* end, T& out) {
    return std::from_chars(begin, end, out);
}

// ---- Writing ------------------------------------------------------------------------------------

/// Writes the shortest text that reads back as exactly v, as std::to_chars(first, last, v) does:
/// fixed or scientific notation, whichever is shorter (fixed on a tie), "inf", "-inf", "nan".
/// Returns ptr one past the text, or ec = value_too_large when it does not fit (nothing useful
/// written then).
std::to_chars_result writeShortestText(char* first, char* last, double v);
std::to_chars_result writeShortestText(char* first, char* last, float v);

/// v in fixed notation with the given number of decimals, correctly rounded ("100.0000000" for
/// 100 with seven), as std::to_chars with chars_format::fixed does; "inf", "-inf", "nan" as such.
std::string formatFixedText(double v, int decimals);

}  // namespace hop
