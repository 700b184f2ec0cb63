// The weighted sampler: its construction tables, its assertions and its draw frequencies.
#include "core/AlisaMethod.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hop::test::LogCapture;

// Builds weighted samplers through each factory and checks both their tables and what they draw. A
// BuildCase carries a factory call, the arrays it should produce and the frequencies those arrays
// imply; the parameterised test compares the arrays first and then counts draws with the helper
// here. The remaining tests cover the caller's array, repeatability under a seed and the printed
// form. Samplers are left to the autorelease pool, so each test drains it only after its last use
// of them.
std::vector<double> frequencies(AlisaMethod* sampler, size_t n, int draws) {
    std::vector<double> counts(n, 0.0);
    for (int i = 0; i < draws; ++i) {
        int index = sampler->getRandomIndex();
        EXPECT_GE(index, 0);
        EXPECT_LT(static_cast<size_t>(index), n);
        counts[static_cast<size_t>(index)] += 1.0;
    }
    for (double& c : counts) c /= draws;
    return counts;
}

// The expected frequencies follow from the arrays: a slot is picked evenly, kept with its prob and
// otherwise swapped for its alias. For "three", index 0 gets 0.6 / 3 = 0.2, index 1 gets 0.9 / 3 =
// 0.3, and index 2 gets (1 + 0.4 + 0.1) / 3 = 0.5.
struct BuildCase {
    const char* name;
    AlisaMethod* (*build)();
    std::vector<float> prob;
    std::vector<int32_t> alias;
    std::vector<double> expected;  // draw frequencies
    const char* assertion;         // expected assertion text, or null
};

class AlisaTable : public ::testing::TestWithParam<BuildCase> {};

TEST_P(AlisaTable, BuildsTheDocumentedArraysAndDrawsWithTheirChances) {
    const BuildCase& c = GetParam();
    hop::seedRandom(12345);
    // The capture must exist before the build, because the assertions are logged while the sampler
    // is being made.
    LogCapture log;
    AlisaMethod* sampler = c.build();
    ASSERT_NE(sampler, nullptr);
    ASSERT_EQ(sampler->getProbArray().size(), c.prob.size());
    for (size_t i = 0; i < c.prob.size(); ++i) {
        EXPECT_NEAR(sampler->getProbArray()[i], c.prob[i], 1e-5) << "prob " << i;
        EXPECT_EQ(sampler->getAlisaArray()[i], c.alias[i]) << "alias " << i;
    }
    if (c.assertion) {
        EXPECT_TRUE(log.contains(std::string("Assert failed: ") + c.assertion));
    } else {
        EXPECT_FALSE(log.contains("Assert failed"));
    }
    std::vector<double> f = frequencies(sampler, c.prob.size(), 40000);
    // At 40000 draws the standard deviation of a frequency is at most 0.0025, so 0.015 leaves six
    // of them as margin.
    for (size_t i = 0; i < f.size(); ++i) EXPECT_NEAR(f[i], c.expected[i], 0.015) << "index " << i;
    hop::AutoreleasePool::getInstance().drain();
}

// Besides the closing -1.0, a later -0.1 or 1.0 also ends the list, while 0.0 is taken. A failed
// assertion still yields a sampler: 1.5 gives scaled values 3 and -1, slot 1 is never kept, and
// each draw lands on index 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlisaTable,
    ::testing::Values(
        BuildCase{"single", [] { return AlisaMethod::create(1.0f, -1.0); }, {1}, {0}, {1.0}, nullptr},
        BuildCase{"halves", [] { return AlisaMethod::create(0.5f, 0.5, -1.0); }, {1, 1}, {0, 0}, {0.5, 0.5}, nullptr},
        BuildCase{"three", [] { return AlisaMethod::create(0.2f, 0.3, 0.5, -1.0); }, {0.6f, 0.9f, 1}, {2, 2, 0},
                  {0.2, 0.3, 0.5}, nullptr},
        BuildCase{"negativeEndsList", [] { return AlisaMethod::create(0.5f, 0.6, -0.1, -1.0); }, {1, 1}, {0, 0},
                  {0.5, 0.5}, "the sum of those percents must be 1.0f"},
        BuildCase{"oneEndsList", [] { return AlisaMethod::create(0.0f, 1.0, -1.0); }, {1}, {0}, {1.0},
                  "the sum of those percents must be 1.0f"},
        BuildCase{"zeroIsTaken", [] { return AlisaMethod::create(0.5f, 0.0, 0.5, -1.0); }, {0.5f, 0, 1}, {2, 0, 0},
                  {0.5, 0.0, 0.5}, nullptr},
        BuildCase{"twoPercentBadSum", [] { return AlisaMethod::createWithTwoPercent(0.3f, 0.6f); }, {0.6f, 1}, {1, 0},
                  {0.3, 0.7}, "percent1 add percent2 must be 1.0f"},
        BuildCase{"onePercent", [] { return AlisaMethod::createWithOnePercent(0.25f); }, {0.5f, 1}, {1, 0},
                  {0.25, 0.75}, nullptr},
        BuildCase{"onePercentOutOfRange", [] { return AlisaMethod::createWithOnePercent(1.5f); }, {1, -1}, {0, 0},
                  {1.0, 0.0}, "percent must between 0.0f-1.0f"}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST(AlisaMethod, PercentArrayIsWorkedOnInPlace) {
    std::vector<float> p{0.2f, 0.3f, 0.5f};
    // The vector is working storage: afterwards it no longer holds the percents, so a caller who
    // still needs them must copy them first.
    AlisaMethod* sampler = AlisaMethod::createWithPercentArray(p);
    ASSERT_NE(sampler, nullptr);
    // Scaled by n = 3 and reduced by the construction: [0.6, 0.9, 1.5 - 0.4 - 0.1].
    EXPECT_NEAR(p[0], 0.6f, 1e-6);
    EXPECT_NEAR(p[1], 0.9f, 1e-6);
    EXPECT_NEAR(p[2], 1.0f, 1e-6);
    hop::AutoreleasePool::getInstance().drain();
}

TEST(AlisaMethod, SameSeedGivesTheSameDraws) {
    auto draws = [] {
        // Seeding inside the lambda puts both runs at the same starting state, construction
        // included.
        hop::seedRandom(99);
        AlisaMethod* sampler = AlisaMethod::create(0.1f, 0.2, 0.3, 0.4, -1.0);
        std::vector<int> out;
        for (int i = 0; i < 200; ++i) out.push_back(sampler->getRandomIndex());
        return out;
    };
    EXPECT_EQ(draws(), draws());
    hop::AutoreleasePool::getInstance().drain();
}

TEST(AlisaMethod, PrintsItsArrays) {
    LogCapture log;
    AlisaMethod* sampler = AlisaMethod::create(0.5f, 0.5, -1.0);
    sampler->printProbArray();
    sampler->printAlisaArray();
    std::vector<std::string> expected{"ProbArray: ", "1.000000, ", "1.000000, ", "", "AlisaArray: ", "0, ", "0, ", ""};
    EXPECT_EQ(log.lines(), expected);
    hop::AutoreleasePool::getInstance().drain();
}

}  // namespace
