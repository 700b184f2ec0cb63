// The number-text edge cases run on the browser's C++ library (built by the web build, run by node
// from CTest): the same table as the desktop's unit test, where the replacement matters most.
#include "engine/data/NumberText.h"
#include "engine/data/Value.h"

#include "../engine/data/NumberTextCases.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs the shared case tables through the number reading and formatting functions, tallies the
// outcomes in the two counters here and turns the tally into the exit code. A read case is tried
// as double and as float, with one expected character count but separate expected results. A
// failing check prints its label and the run goes on, so one run lists every failure.
int passed = 0;
int failed = 0;

void check(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// The text is cut at the returned pointer, so no terminator is needed; an error becomes a marker
// string, so the caller compares text either way.
template <typename T>
std::string shortest(T v) {
    char buffer[64];
    auto result = hop::writeShortestText(buffer, buffer + sizeof(buffer), v);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("<too large>");
}

}  // namespace

int main() {
    using namespace hop::number_cases;
    for (const ReadCase& c : kReadCases) {
        const char* end = c.text + std::strlen(c.text);
        // The starting value shows whether a failed read left the output alone: unless ok is
        // expected, d must still be -7.
        double d = -7.0;
        auto rd = hop::readNumberText(c.text, end, d);
        // The sign bit is compared too, because -0.0 == 0.0 holds and a lost minus on zero would
        // otherwise pass.
        bool dValue = c.doubleResult == ok ? d == c.doubleValue && std::signbit(d) == std::signbit(c.doubleValue)
                                           : d == -7.0;
        bool dOk = rd.ptr - c.text == c.readCount && rd.ec == c.doubleResult && dValue;
        check(dOk, std::string("read [") + c.text + "] as double");
        float f = -7.0f;
        auto rf = hop::readNumberText(c.text, end, f);
        bool fOk = rf.ptr - c.text == c.readCount && rf.ec == c.floatResult &&
                   (c.floatResult == ok ? f == c.floatValue : f == -7.0f);
        check(fOk, std::string("read [") + c.text + "] as float");
    }
    for (const ShortestCase& c : kShortestDoubleCases) {
        check(shortest(c.value) == c.text, "shortest " + std::string(c.text) + " gave " + shortest(c.value));
    }
    for (const ShortestFloatCase& c : kShortestFloatCases) {
        check(shortest(c.value) == c.text, "shortest float " + std::string(c.text) + " gave " + shortest(c.value));
    }
    for (const FixedCase& c : kFixed7Cases) {
        check(hop::formatFixedText(c.value, 7) == c.text, "fixed " + std::string(c.text));
    }
    // The store's own forms, through the value conversions the game uses.
    check(hop::Value(100.0f).asString() == "100.0000000", "Value(100.0f) as text");
    check(hop::Value("+7").asInt() == 7 && hop::Value("12abc").asDouble() == 12.0, "leading numbers");
    // Either sign of zero satisfies the second comparison.
    check(hop::parseLeadingDouble("1e999") == INFINITY && hop::parseLeadingDouble("-1e-999") == 0.0,
          "out-of-range leading numbers");
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
