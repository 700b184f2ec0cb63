// Scenery colour ranges and the circle-against-segment test.
#include "app/UtilityHelper.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

namespace {

// Checks the scenery colour generators, the circle-against-segment test and the lookup of
// localised strings. Each HueCase pairs a generator with the channel ranges it must keep, and one
// parameterised test draws from it repeatedly; the plain colour tests then check how the channels
// relate, which ranges alone cannot show. The LocalStrings fixture writes two small string tables
// to a temporary folder and points the shared FileUtils there before a test body runs. The tests
// seed the generator or override the language themselves, since both are shared state.
struct Range { int low, high; };
struct HueCase {
    const char* name;
    hop::Color3B (*make)();
    Range r, g, b;
};

class HueColours : public ::testing::TestWithParam<HueCase> {};

TEST_P(HueColours, StayInTheirRanges) {
    const HueCase& c = GetParam();
    hop::seedRandom(7);
    for (int i = 0; i < 2000; ++i) {
        hop::Color3B col = c.make();
        EXPECT_GE(col.r, c.r.low) << c.name;
        EXPECT_LE(col.r, c.r.high) << c.name;
        EXPECT_GE(col.g, c.g.low) << c.name;
        EXPECT_LE(col.g, c.g.high) << c.name;
        EXPECT_GE(col.b, c.b.low) << c.name;
        EXPECT_LE(col.b, c.b.high) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generators, HueColours,
    ::testing::Values(HueCase{"red", UtilityHelper::randomRedColor, {252, 255}, {132, 200}, {132, 200}},
                      HueCase{"orange", UtilityHelper::randomOrangeColor, {252, 255}, {200, 238}, {150, 198}},
                      HueCase{"yellow", UtilityHelper::randomYellowColor, {252, 255}, {252, 255}, {103, 203}},
                      HueCase{"green", UtilityHelper::randomGreenColor, {200, 234}, {238, 252}, {150, 194}},
                      HueCase{"cyan", UtilityHelper::randomCyanColor, {188, 210}, {238, 250}, {252, 255}},
                      HueCase{"blue", UtilityHelper::randomBlueColor, {136, 190}, {186, 230}, {252, 255}},
                      HueCase{"purple", UtilityHelper::randompurpleColor, {209, 240}, {159, 200}, {252, 255}}),
    [](const ::testing::TestParamInfo<HueCase>& info) { return std::string(info.param.name); });

TEST(UtilityHelper, RedKeepsGreenAndBlueEqualAndGreenKeepsItsSpread) {
    hop::seedRandom(3);
    for (int i = 0; i < 500; ++i) {
        hop::Color3B red = UtilityHelper::randomRedColor();
        EXPECT_EQ(red.g, red.b);
        hop::Color3B green = UtilityHelper::randomGreenColor();
        // The ranges checked above would let r - b run from 200 - 194 = 6 up to 234 - 150 = 84, so
        // a spread of 40 to 50 fails when the two channels are drawn independently.
        int d = green.r - green.b;
        EXPECT_GE(d, 40);
        EXPECT_LE(d, 50);
    }
}

TEST(UtilityHelper, RandomColorMeetsItsBounds) {
    hop::seedRandom(11);
    hop::Color3B any = UtilityHelper::randomColor(0, 0);
    EXPECT_GE(any.r, 2);
    EXPECT_GE(any.g, 2);
    EXPECT_GE(any.b, 2);
    for (int i = 0; i < 300; ++i) {
        // Both demands must hold at once: (170, 170, 170) sums to 510 but has no spread, while
        // (200, 200, 100) meets both with a sum of 500 and a spread of 100.
        hop::Color3B c = UtilityHelper::randomColor(500, 80);
        int high = std::max({c.r, c.g, c.b});
        int low = std::min({c.r, c.g, c.b});
        EXPECT_GE(high - low, 80);
        EXPECT_GE(c.r + c.g + c.b, 500);
    }
}

TEST(UtilityHelper, CircleAgainstSegment) {
    // A hit depends on the segment and not just on its line. The line y = 0.5 passes within radius
    // 1, yet the segment from x = 2 to 5 comes no nearer than about 2.06, so it misses. At y = 1
    // the distance equals the radius, and touching counts as a hit.
    struct Case { hop::Vec2 c; float r; hop::Vec2 a, b; bool hit; const char* why; };
    const Case cases[] = {
        {{0, 0}, 1, {-5, 0.5f}, {5, 0.5f}, true, "segment crosses the circle"},
        {{0, 0}, 1, {-5, 2}, {5, 2}, false, "line passes outside"},
        {{0, 0}, 1, {2, 0.5f}, {5, 0.5f}, false, "line is near but the segment lies to one side"},
        {{0, 0}, 1, {-5, 1}, {5, 1}, true, "tangent line, centre between the ends"},
        {{0, 0}, 3, {1, 0}, {1, 0.1f}, false, "short segment inside, seen under a small angle"},
        {{0, 0}, 1, {0, -5}, {0, 5}, true, "through the centre"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(UtilityHelper::checkCircleIntersectWithSegment(k.c, k.r, k.a, k.b), k.hit) << k.why;
    }
}

}  // namespace

#include "engine/core/Log.h"
#include "engine/data/DeviceLanguage.h"
#include "engine/data/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class LocalStrings : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("lang_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir / "lang");
        auto table = [&](const char* file, const char* title) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before a lookup reads it.
            std::ofstream(m_dir / "lang" / file)
                << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>UI_TITLE_TEX</key><string>" << title
                << "</string><key>FONT_NUMBER</key><string>number.fnt</string></dict></plist>";
        };
        table("english.plist", "title_en.png");
        table("chinese.plist", "title_zh.png");
        hop::FileUtils::getInstance().setResourceRoot(m_dir.string());
        hop::FileUtils::getInstance().setSearchPaths({"lang"});
    }
    void TearDown() override {
        // The override outlives the fixture object, so it must be cleared or the next test would
        // start in this one's language.
        hop::clearLanguageOverride();
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir;
};

TEST_F(LocalStrings, ChineseGetsItsTableAndEveryOtherLanguageTheEnglishOne) {
    struct Case { const char* code; const char* title; };
    const Case cases[] = {{"zh", "title_zh.png"}, {"en", "title_en.png"}};
    for (const Case& c : cases) {
        // The language changes within one test, so the lookup has to follow the current language
        // and not keep the first table it loaded.
        ASSERT_TRUE(hop::setLanguageOverride(std::string(c.code)));
        EXPECT_EQ(UtilityHelper::getLocalString("UI_TITLE_TEX"), c.title) << c.code;
        EXPECT_EQ(UtilityHelper::getLocalString("FONT_NUMBER"), "number.fnt");
        EXPECT_EQ(UtilityHelper::getLocalString("NO_SUCH_KEY"), "") << c.code;
    }
    hop::setLanguageOverride(hop::Language::Other);
    EXPECT_EQ(UtilityHelper::getLocalString("UI_TITLE_TEX"), "title_en.png");
}

TEST_F(LocalStrings, MissingTableAssertsAndGivesEmptyNames) {
    std::filesystem::remove(m_dir / "lang" / "english.plist");
    hop::setLanguageOverride(hop::Language::English);
    std::vector<std::string> lines;
    int sink = hop::addLogSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(UtilityHelper::getLocalString("UI_TITLE_TEX"), "");
    // The sink holds a reference to the local vector and must be removed before that vector is
    // destroyed.
    hop::removeLogSink(sink);
    bool asserted = false;
    for (const auto& l : lines) asserted |= l == "Assert failed: cannot create dictionary";
    EXPECT_TRUE(asserted);
}

}  // namespace
