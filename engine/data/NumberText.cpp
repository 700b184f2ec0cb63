// Numbers to and from text the same way in every locale and on every target (desktop and browser).
#include "engine/data/NumberText.h"

// The browser's C++ library has no floating-point from_chars/to_chars: fast_float reads and fmt
// writes, both header-only, and the rules of the standard functions are kept around them.
#include <fast_float/fast_float.h>
#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include <cmath>
#include <cstring>

namespace hop {
namespace {

// Whether the characters of a number read by fast_float name a value other than zero: any digit
// 1-9 before the exponent. (fast_float rounds an underflow to zero without saying so.)
bool hasNonZeroDigit(const char* begin, const char* end) {
    for (const char* p = begin; p != end; ++p) {
        if (*p == 'e' || *p == 'E') break;
        if (*p >= '1' && *p <= '9') return true;
    }
    return false;
}

// Whether the text read starts with a digit or a point (a written number, not "inf" or "nan").
bool isWrittenNumber(const char* begin, const char* end) {
    const char* p = begin;
    if (p != end && *p == '-') ++p;
    return p != end && ((*p >= '0' && *p <= '9') || *p == '.');
}

template <typename T>
std::from_chars_result readFloating(const char* begin, const char* end, T& out) {
    T value{};
    fast_float::from_chars_result read = fast_float::from_chars(begin, end, value);
    if (read.ec != std::errc()) return {begin, read.ec};
    // fast_float gives infinity for an overflow and zero for an underflow; the standard calls both
    // out of range and leaves the target as it was.
    if (isWrittenNumber(begin, read.ptr)) {
        bool overflow = std::isinf(value);
        bool underflow = value == T(0) && hasNonZeroDigit(begin, read.ptr);
        if (overflow || underflow) return {read.ptr, std::errc::result_out_of_range};
    }
    out = value;
    return {read.ptr, std::errc()};
}

// The decimal digits of the shortest round-trip form of |v| (no leading or trailing zeros, at
// least "0") and the power of ten of the first one: |v| = 0.d1d2d3... * 10^(exponent + 1).
struct ShortestDigits {
    std::string digits;
    int exponent = 0;
};

template <typename T>
ShortestDigits shortestDigits(T magnitude) {
    // fmt's default format is the shortest round trip, in fixed or exponent form: take it apart.
    std::string text = fmt::format("{}", magnitude);
    ShortestDigits out;
    int pointAt = -1;  // index in the digit run where the decimal point stood
    int exponentPart = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            pointAt = static_cast<int>(out.digits.size());
        } else {
            out.digits += text[i];
        }
    }
    if (i < text.size()) exponentPart = std::atoi(text.c_str() + i + 1);
    if (pointAt < 0) pointAt = static_cast<int>(out.digits.size());
    // Leading zeros ("0.0001") move the point; trailing zeros ("1000") do not change it.
    size_t lead = 0;
    while (lead + 1 < out.digits.size() && out.digits[lead] == '0') ++lead;
    out.digits.erase(0, lead);
    pointAt -= static_cast<int>(lead);
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    out.exponent = pointAt - 1 + exponentPart;
    return out;
}

template <typename T>
std::to_chars_result writeShortest(char* first, char* last, T v) {
    std::string text;
    if (std::isnan(v)) {
        text = std::signbit(v) ? "-nan" : "nan";
    } else if (std::isinf(v)) {
        text = v < 0 ? "-inf" : "inf";
    } else {
        const std::string sign = std::signbit(v) ? "-" : "";
        T magnitude = std::fabs(v);
        ShortestDigits d = shortestDigits(magnitude);
        const int count = static_cast<int>(d.digits.size());
        // Scientific: d[.ddd]e±XX with at least two exponent digits.
        std::string scientific = d.digits.substr(0, 1);
        if (count > 1) scientific += "." + d.digits.substr(1);
        scientific += fmt::format("e{}{:02d}", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
        // Fixed: an integer is written with all its digits (its exact value), as printf's %.0f.
        std::string fixed;
        if (magnitude == T(0)) {
            fixed = "0";
        } else if (d.exponent >= count - 1) {
            fixed = fmt::format("{:.0f}", magnitude);
        } else if (d.exponent >= 0) {
            fixed = d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
        } else {
            fixed = "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
        }
        text = sign + (fixed.size() <= scientific.size() ? fixed : scientific);
    }
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

}  // namespace

std::from_chars_result readNumberText(const char* begin, const char* end, double& out) {
    return readFloating(begin, end, out);
}

std::from_chars_result readNumberText(const char* begin, const char* end, float& out) {
    return readFloating(begin, end, out);
}

std::to_chars_result writeShortestText(char* first, char* last, double v) { return writeShortest(first, last, v); }

std::to_chars_result writeShortestText(char* first, char* last, float v) { return writeShortest(first, last, v); }

std::string formatFixedText(double v, int decimals) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    return fmt::format("{:.{}f}", v, decimals);
}

}  // namespace hop
