// The edge cases of number text, shared by the desktop unit test and the browser build's check
// (the browser's C++ library is where the replacement of from_chars/to_chars matters most).
#pragma once

#include <cstddef>
#include <system_error>

namespace hop::number_cases {

/// A text read as a double and as a float: how many characters are read and what comes out
/// (ok: the value; out of range or invalid: the target keeps its old value).
struct ReadCase {
    const char* text;
    int readCount;          // characters read (0 for invalid)
    std::errc doubleResult;
    double doubleValue;     // compared when doubleResult is ok
    std::errc floatResult;
    float floatValue;       // compared when floatResult is ok
};

constexpr std::errc ok = std::errc();
constexpr std::errc range = std::errc::result_out_of_range;
constexpr std::errc invalid = std::errc::invalid_argument;

inline const ReadCase kReadCases[] = {
    {"250", 3, ok, 250.0, ok, 250.0f},
    {"-0.5", 4, ok, -0.5, ok, -0.5f},
    {".5", 2, ok, 0.5, ok, 0.5f},
    {"5.", 2, ok, 5.0, ok, 5.0f},
    {"1e3", 3, ok, 1000.0, ok, 1000.0f},
    {"1E5", 3, ok, 100000.0, ok, 100000.0f},
    {"1.5e-3", 6, ok, 0.0015, ok, 0.0015f},
    {"100.0000000", 11, ok, 100.0, ok, 100.0f},
    {"12abc", 2, ok, 12.0, ok, 12.0f},
    {"1e", 1, ok, 1.0, ok, 1.0f},           // an exponent without digits is not read
    {"1e+", 1, ok, 1.0, ok, 1.0f},
    {"1 ", 1, ok, 1.0, ok, 1.0f},
    {"0x10", 1, ok, 0.0, ok, 0.0f},         // no hex: the 0 is read, the rest is left
    {"0x1p3", 1, ok, 0.0, ok, 0.0f},
    {"00012", 5, ok, 12.0, ok, 12.0f},
    {"0e999", 5, ok, 0.0, ok, 0.0f},        // zero is never out of range
    {"-0.0e-999", 9, ok, -0.0, ok, -0.0f},
    {"+1", 0, invalid, 0, invalid, 0},      // no leading '+', as the standard has it
    {" 1", 0, invalid, 0, invalid, 0},      // no leading blanks
    {"", 0, invalid, 0, invalid, 0},
    {"-", 0, invalid, 0, invalid, 0},
    {".", 0, invalid, 0, invalid, 0},
    {"e5", 0, invalid, 0, invalid, 0},
    {"-+1", 0, invalid, 0, invalid, 0},
    {"1e400", 5, range, 0, range, 0},
    {"-1e400", 6, range, 0, range, 0},
    {"1e-400", 6, range, 0, range, 0},
    {"-1e-400", 7, range, 0, range, 0},
    {"2e-324", 6, range, 0, range, 0},      // rounds to zero as a double
    {"4.9e-324", 8, ok, 4.9406564584124654e-324, range, 0},  // the smallest subnormal double
    {"1e-310", 6, ok, 1e-310, range, 0},
    {"1e-45", 5, ok, 1e-45, ok, 1.40129846e-45f},            // the smallest subnormal float
    {"1e-46", 5, ok, 1e-46, range, 0},
    {"3.4e38", 6, ok, 3.4e38, ok, 3.4e38f},
    {"3.5e38", 6, ok, 3.5e38, range, 0},    // past the largest float
    {"1.7976931348623157e308", 22, ok, 1.7976931348623157e308, range, 0},
    {"1.8e308", 7, range, 0, range, 0},
};

/// Shortest round-trip text of a double, fixed or scientific, whichever is shorter.
struct ShortestCase {
    double value;
    const char* text;
};

inline const ShortestCase kShortestDoubleCases[] = {
    {0.0, "0"},
    {-0.0, "-0"},
    {100.0, "100"},
    {0.1, "0.1"},
    {1.0 / 3.0, "0.3333333333333333"},
    {0.001, "0.001"},
    {0.0001, "1e-04"},                       // "1e-04" is shorter than "0.0001"
    {1e-05, "1e-05"},
    {12345.678, "12345.678"},
    {1e15, "1e+15"},
    {1e16, "1e+16"},
    {123456789012345680000.0, "123456789012345683968"},  // an integer in fixed form is exact
    {1e21, "1e+21"},
    {-2.5, "-2.5"},
    {5e-324, "5e-324"},
    {1.7976931348623157e308, "1.7976931348623157e+308"},
};

struct ShortestFloatCase {
    float value;
    const char* text;
};

inline const ShortestFloatCase kShortestFloatCases[] = {
    {0.1f, "0.1"},
    {100.0f, "100"},
    {16777216.0f, "16777216"},
    {1e15f, "1e+15"},
    {3.4e38f, "3.4e+38"},
    {1e-45f, "1e-45"},
    {0.3f, "0.3"},
    {-7.25f, "-7.25"},
};

/// Fixed notation with seven decimals: the form the store writes floats in.
struct FixedCase {
    double value;
    const char* text;
};

inline const FixedCase kFixed7Cases[] = {
    {100.0, "100.0000000"},
    {0.1f, "0.1000000"},
    {2.25, "2.2500000"},
    {-1.5, "-1.5000000"},
    {0.0, "0.0000000"},
    {-0.0, "-0.0000000"},
    {0.00000005, "0.0000000"},               // 5e-8 lies a hair below the half: down
    {2.00000005, "2.0000001"},               // and this one a hair above: up
    {0.00000004, "0.0000000"},
    {-0.00000004, "-0.0000000"},
    {1e20, "100000000000000000000.0000000"},
    {123.45678905, "123.4567890"},           // its binary value lies below the half
    {1e300, "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.0000000"},
};

}  // namespace hop::number_cases
