// Number text: the edge cases on their own, and the desktop's std::from_chars/to_chars as the
// reference that the browser build's replacement must match byte for byte.
#include "engine/data/NumberText.h"

#include "NumberTextCases.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace hop {
namespace {

using namespace number_cases;

// Checks readNumberText, writeShortestText and formatFixedText in two ways. Fixed tables from
// NumberTextCases.h and a few literals pin down single edge cases, then seeded random values and
// texts are put through both these functions and the standard library and the results compared.
// The helpers here turn each writer's result into a string, so that texts can be compared
// directly. The random tests count mismatches and stop early once there are enough of them to show
// a pattern.
template <typename T>
std::string shortest(T v) {
    char buffer[64];
    auto result = writeShortestText(buffer, buffer + sizeof(buffer), v);
    EXPECT_EQ(result.ec, std::errc());
    // The text is cut at result.ptr, so a terminating zero in the buffer is neither needed nor
    // relied on.
    return std::string(buffer, result.ptr);
}

// Without a format argument to_chars picks the fewest characters that read back to the same value,
// and the fixed form on a tie. 64 characters are plenty: a long double text such as
// -1.7976931348623157e+308 takes 24.
template <typename T>
std::string standardShortest(T v) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), v);
    return std::string(buffer, result.ptr);
}

std::string standardFixed7(double v) {
    // The largest double has 309 digits before the point. With a sign, the point and seven
    // decimals that makes 318 characters, so 400 holds any finite value.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::fixed, 7);
    return std::string(buffer, result.ptr);
}

TEST(NumberTextTest, ReadsTheEdgeCasesAsTheStandardDoes) {
    for (const ReadCase& c : kReadCases) {
        const char* end = c.text + std::strlen(c.text);
        // No row of the table expects -7, so a target that still holds it was not written to.
        double d = -7.0;
        auto rd = readNumberText(c.text, end, d);
        // The count is checked for failed reads too: "1e400" is out of range but all 5 characters
        // are consumed, while an invalid text such as "+1" must leave the pointer at the start.
        EXPECT_EQ(rd.ptr - c.text, c.readCount) << "[" << c.text << "] as double";
        EXPECT_EQ(rd.ec, c.doubleResult) << "[" << c.text << "] as double";
        if (c.doubleResult == ok) {
            EXPECT_EQ(d, c.doubleValue) << "[" << c.text << "]";
            // -0.0 == 0.0 holds, so only the sign bit shows whether "-0.0e-999" kept its minus.
            EXPECT_EQ(std::signbit(d), std::signbit(c.doubleValue)) << "[" << c.text << "]";
        } else {
            EXPECT_EQ(d, -7.0) << "[" << c.text << "]: a failed read leaves the target alone";
        }
        float f = -7.0f;
        // The float read has its own expected result because its range is narrower: "3.5e38" is
        // fine as a double and out of range as a float.
        auto rf = readNumberText(c.text, end, f);
        EXPECT_EQ(rf.ptr - c.text, c.readCount) << "[" << c.text << "] as float";
        EXPECT_EQ(rf.ec, c.floatResult) << "[" << c.text << "] as float";
        if (c.floatResult == ok) {
            EXPECT_EQ(f, c.floatValue) << "[" << c.text << "]";
        } else {
            EXPECT_EQ(f, -7.0f) << "[" << c.text << "]";
        }
    }
}

TEST(NumberTextTest, ReadsInfinityAndNanWordsButNoOtherWords) {
    struct Case { const char* text; int readCount; bool isNan; };
    const Case cases[] = {{"inf", 3, false}, {"-inf", 4, false}, {"INF", 3, false}, {"infinity", 8, false},
                          {"nan", 3, true},  {"-nan", 4, true},  {"nan(123)", 8, true}};
    for (const Case& c : cases) {
        double d = 0;
        auto r = readNumberText(c.text, c.text + std::strlen(c.text), d);
        EXPECT_EQ(r.ec, std::errc()) << c.text;
        EXPECT_EQ(r.ptr - c.text, c.readCount) << c.text;
        // NaN compares unequal even to itself, so the cases carry a flag instead of an expected
        // value.
        EXPECT_EQ(std::isnan(d), c.isNan) << c.text;
        if (!c.isNan) {
            EXPECT_TRUE(std::isinf(d)) << c.text;
        }
    }
    double d = 1.0;
    // The text starts like "infinity" but departs from it after "inf", so the reader has to fall
    // back to the short word and leave "ormation" unread.
    const char* word = "information";
    auto r = readNumberText(word, word + std::strlen(word), d);
    EXPECT_EQ(r.ptr - word, 3) << "only the word inf is read";
}

TEST(NumberTextTest, ReadsIntegersAsTheStandardDoes) {
    const char* text = "+5";
    int v = 9;
    EXPECT_EQ(readNumberText(text, text + 2, v).ec, std::errc::invalid_argument);
    // Eleven digits: above the int maximum of 2147483647, yet well inside long long, so the same
    // text fails for v and succeeds for wide.
    text = "99999999999";
    EXPECT_EQ(readNumberText(text, text + 11, v).ec, std::errc::result_out_of_range);
    // One check covers both failed reads above, since either of them could have overwritten the 9.
    EXPECT_EQ(v, 9);
    long long wide = 0;
    EXPECT_EQ(readNumberText(text, text + 11, wide).ec, std::errc());
    EXPECT_EQ(wide, 99999999999LL);
}

TEST(NumberTextTest, WritesTheShortestRoundTripText) {
    for (const ShortestCase& c : kShortestDoubleCases) EXPECT_EQ(shortest(c.value), c.text);
    for (const ShortestFloatCase& c : kShortestFloatCases) EXPECT_EQ(shortest(c.value), c.text);
    EXPECT_EQ(shortest(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(shortest(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(shortest(std::nan("")), "nan");
}

TEST(NumberTextTest, ShortestTextThatDoesNotFitSaysSo) {
    // "0.125" needs five characters and must be refused. "0.25" fills all four, which also proves
    // that the writer asks for no room for a terminator.
    char buffer[4];
    auto result = writeShortestText(buffer, buffer + sizeof(buffer), 0.125);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    result = writeShortestText(buffer, buffer + sizeof(buffer), 0.25);
    EXPECT_EQ(result.ec, std::errc());
    EXPECT_EQ(std::string(buffer, result.ptr), "0.25");
}

TEST(NumberTextTest, WritesFixedSevenDecimalsCorrectlyRounded) {
    // The table stores doubles, so 0.1f arrives widened to about 0.10000000149 and still rounds to
    // 0.1000000 at seven decimals.
    for (const FixedCase& c : kFixed7Cases) EXPECT_EQ(formatFixedText(c.value, 7), c.text) << c.value;
    EXPECT_EQ(formatFixedText(2.5, 0), "2");  // ties go to even, as printf's %.0f
    EXPECT_EQ(formatFixedText(std::numeric_limits<double>::infinity(), 7), "inf");
    EXPECT_EQ(formatFixedText(-std::numeric_limits<double>::infinity(), 7), "-inf");
    EXPECT_EQ(formatFixedText(std::nan(""), 7), "nan");
}

// Values spread over the whole range (random bit patterns) and the short decimals games store
// (random digits at every scale): every one must come out as the desktop's standard library has it.
TEST(NumberTextTest, MatchesTheStandardLibraryOnManyValues) {
    // The constant seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 random(20261225);
    int mismatches = 0;
    // The limit is tested between rounds, so the round that reaches ten may still report a few
    // more.
    for (int i = 0; i < 20000 && mismatches < 10; ++i) {
        uint64_t bits = random();
        double d;
        // Copying the bytes is the defined way to reinterpret them. Random bits spread over the
        // exponents, so very large, very small and non-finite values can all turn up.
        std::memcpy(&d, &bits, sizeof d);
        uint32_t fbits = static_cast<uint32_t>(random());
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        // A whole number from 0 to 2000000 divided by a power of ten from 10^0 to 10^11: 1234567
        // and 3 give 1234.567.
        double decimal = static_cast<double>(random() % 2000001) / std::pow(10.0, static_cast<int>(random() % 12));
        for (double v : {d, decimal, -decimal}) {
            // A NaN would always count as a mismatch in the read-back below, because back !=
            // reference is true for it.
            if (std::isnan(v)) continue;
            if (shortest(v) != standardShortest(v)) {
                ADD_FAILURE() << "shortest of " << standardShortest(v) << " was " << shortest(v);
                ++mismatches;
            }
            // The bound keeps out infinity and the very long fixed texts. 1e300 has its own row in
            // kFixed7Cases.
            if (std::fabs(v) < 1e30 && formatFixedText(v, 7) != standardFixed7(v)) {
                ADD_FAILURE() << "fixed of " << standardShortest(v) << " was " << formatFixedText(v, 7);
                ++mismatches;
            }
            // Reading the text back: the same value, through both readers.
            std::string text = standardShortest(v);
            double back = 0, reference = 0;
            auto ours = readNumberText(text.data(), text.data() + text.size(), back);
            auto theirs = std::from_chars(text.data(), text.data() + text.size(), reference);
            // Comparing the end pointers as well catches a reader that gets the value right but
            // stops at another character.
            if (ours.ec != theirs.ec || ours.ptr != theirs.ptr || back != reference) {
                ADD_FAILURE() << "reading [" << text << "]";
                ++mismatches;
            }
        }
        if (!std::isnan(f) && shortest(f) != standardShortest(f)) {
            ADD_FAILURE() << "shortest of float " << standardShortest(f) << " was " << shortest(f);
            ++mismatches;
        }
    }
}

// Texts built from the characters numbers are made of: ours and the standard read the same
// count, the same result and the same value.
TEST(NumberTextTest, ReadsMadeUpTextsAsTheStandardDoes) {
    std::mt19937 random(7);
    const char alphabet[] = "0123456789.eE-+xin f";
    int mismatches = 0;
    for (int i = 0; i < 20000 && mismatches < 10; ++i) {
        std::string text;
        // Lengths run from 0 to 11, so the empty text is among the inputs.
        size_t length = random() % 12;
        // The size of the array includes its terminating zero, and the - 1 keeps that from being
        // drawn.
        for (size_t k = 0; k < length; ++k) text += alphabet[random() % (sizeof(alphabet) - 1)];
        // About a third of the texts get an exponent from -400 to 399, which reaches past both
        // ends of the double range. "12" may become "12e-400", while an empty text becomes a bare
        // exponent with no number before it.
        if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 800) - 400);
        const char* b = text.data();
        const char* e = b + text.size();
        // Both targets start at the same value, so when both reads fail, the value comparison also
        // shows that ours left its target alone as the standard does.
        double ours = 1.5, theirs = 1.5;
        auto r1 = readNumberText(b, e, ours);
        auto r2 = std::from_chars(b, e, theirs);
        float oursF = 1.5f, theirsF = 1.5f;
        auto r3 = readNumberText(b, e, oursF);
        auto r4 = std::from_chars(b, e, theirsF);
        bool sameDouble =
            r1.ec == r2.ec && r1.ptr == r2.ptr && (ours == theirs || (std::isnan(ours) && std::isnan(theirs)));
        bool sameFloat =
            r3.ec == r4.ec && r3.ptr == r4.ptr && (oursF == theirsF || (std::isnan(oursF) && std::isnan(theirsF)));
        bool same = sameDouble && sameFloat;
        if (!same) {
            ADD_FAILURE() << "reading [" << text << "]";
            ++mismatches;
        }
    }
}

}  // namespace
}  // namespace hop
