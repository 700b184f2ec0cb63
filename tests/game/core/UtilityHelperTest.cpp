// Scenery colour ranges, the circle-against-segment test, picking rays and screenshots.
#include "core/UtilityHelper.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/core/Random.h"
#include "engine/render/Image.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Ray.h"

#include <gtest/gtest.h>

namespace {

// Both ends are inclusive, since the test compares with GE and LE; {252, 255} accepts 252 and 255
// themselves.
struct Range { int low, high; };
// One generator with the range each channel must stay in. A plain function pointer lets a single
// test body run every generator, and the name serves both as the failure label and as the suffix
// of the test's name.
struct HueCase {
    const char* name;
    hop::Color3B (*make)();
    Range r, g, b;
};

class HueColours : public ::testing::TestWithParam<HueCase> {};

// Samples can only show that no draw leaves its range, not that the whole range is reached: a
// generator returning one constant colour inside the limits would pass too.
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

// The lambda turns each case's name into the test's suffix, as in
// Generators/HueColours.StayInTheirRanges/red. GoogleTest needs these suffixes to be unique and
// made of letters, digits or underscores, so a new case must follow that.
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

// Covers ties between channels that separate ranges cannot express. Green's own ranges, red 200 to
// 234 and blue 150 to 194, would allow a difference from 6 to 84, while here it must stay within
// 40 to 50.
TEST(UtilityHelper, RedKeepsGreenAndBlueEqualAndGreenKeepsItsSpread) {
    hop::seedRandom(3);
    for (int i = 0; i < 500; ++i) {
        hop::Color3B red = UtilityHelper::randomRedColor();
        EXPECT_EQ(red.g, red.b);
        hop::Color3B green = UtilityHelper::randomGreenColor();
        int d = green.r - green.b;
        EXPECT_GE(d, 40);
        EXPECT_LE(d, 50);
    }
}

// The first argument is the least sum of the channels, the second the least gap between the
// largest and the smallest. With (500, 80), a colour of 255, 200, 100 passes with sum 555 and gap
// 155, while 170, 170, 170 reaches 510 but has gap 0. With both bounds at 0, each channel must
// still be 2 or more.
TEST(UtilityHelper, RandomColorMeetsItsBounds) {
    hop::seedRandom(11);
    hop::Color3B any = UtilityHelper::randomColor(0, 0);
    EXPECT_GE(any.r, 2);
    EXPECT_GE(any.g, 2);
    EXPECT_GE(any.b, 2);
    for (int i = 0; i < 300; ++i) {
        hop::Color3B c = UtilityHelper::randomColor(500, 80);
        int high = std::max({c.r, c.g, c.b});
        int low = std::min({c.r, c.g, c.b});
        EXPECT_GE(high - low, 80);
        EXPECT_GE(c.r + c.g + c.b, 500);
    }
}

// A line closer than the radius is not enough for a hit. In the third row the line is 0.5 from the
// centre, but the nearest end, (2, 0.5), is about 2.06 away. A distance equal to the radius does
// count, as in the tangent row. In the fifth row the segment lies wholly inside the circle and the
// answer is still false, so callers must not read false as "apart".
TEST(UtilityHelper, CircleAgainstSegment) {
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
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <filesystem>
#include <fstream>

namespace {

// Works on two small tables written to a scratch folder, so the expected strings do not depend on
// the game's real language files.
class LocalStrings : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir / "lang");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test reads it. FONT_NUMBER is the same in both tables, so only the
        // title tells which table answered.
        auto table = [&](const char* file, const char* title) {
            std::ofstream(m_dir / "lang" / file)
                << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>UI_TITLE_TEX</key><string>" << title
                << "</string><key>FONT_NUMBER</key><string>number.fnt</string></dict></plist>";
        };
        table("english.plist", "title_en.png");
        table("chinese.plist", "title_zh.png");
        hop::FileUtils::getInstance().setResourceRoot(m_dir.string());
        hop::FileUtils::getInstance().setSearchPaths({"lang"});
    }
    // Only the language override is undone. The resource root and search paths stay set on the
    // FileUtils singleton, so a fixture that relies on them has to set its own.
    void TearDown() override {
        hop::clearLanguageOverride();
    }
    // Must stay declared before m_dir: members are initialised in declaration order, and m_dir
    // reads the path from this one.
    hop::test::ScratchFolder m_scratch;
    const std::filesystem::path m_dir{m_scratch.path()};  // the scratch folder, the resource root
};

TEST_F(LocalStrings, ChineseGetsItsTableAndEveryOtherLanguageTheEnglishOne) {
    struct Case { const char* code; const char* title; };
    const Case cases[] = {{"zh", "title_zh.png"}, {"en", "title_en.png"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(hop::setLanguageOverride(std::string(c.code)));
        EXPECT_EQ(UtilityHelper::getLocalString("UI_TITLE_TEX"), c.title) << c.code;
        EXPECT_EQ(UtilityHelper::getLocalString("FONT_NUMBER"), "number.fnt");
        EXPECT_EQ(UtilityHelper::getLocalString("NO_SUCH_KEY"), "") << c.code;
    }
    // This language has no table in the folder, so the English title shows the fallback at work.
    hop::setLanguageOverride(hop::Language::Other);
    EXPECT_EQ(UtilityHelper::getLocalString("UI_TITLE_TEX"), "title_en.png");
}

// The Chinese table is still there, so the empty result also shows that it does not stand in for a
// missing English one. The failed assertion is only logged and the call still returns.
TEST_F(LocalStrings, MissingTableAssertsAndGivesEmptyNames) {
    std::filesystem::remove(m_dir / "lang" / "english.plist");
    hop::setLanguageOverride(hop::Language::English);
    hop::test::LogCapture log;
    EXPECT_EQ(UtilityHelper::getLocalString("UI_TITLE_TEX"), "");
    EXPECT_GE(log.countEqual("Assert failed: cannot create dictionary"), 1);
}

class PickingAndScreenshots : public gametest::GameTest {};

TEST_F(PickingAndScreenshots, RayThroughAWindowPointPassesThroughWhatShowsThere) {
    hop::Camera* camera = hop::Camera::createPerspective(60, 0.5f, 1, 500);
    camera->setPosition3D(hop::Vec3(3, 8, 20));
    camera->lookAt(hop::Vec3(3, 0, 0));
    m_scene->addChild(camera);
    const hop::Size window(960, 1920);

    hop::Ray centre;
    // The middle of the 960 by 1920 window, whose shape matches the camera's aspect of 0.5, so the
    // ray should run straight along the view.
    UtilityHelper::getCameraToViewportRay(camera, hop::Vec2(480, 960), &centre);
    hop::Vec3 viewing = glm::normalize(hop::Vec3(3, 0, 0) - hop::Vec3(3, 8, 20));
    EXPECT_NEAR(glm::dot(centre.direction, viewing), 1.0f, 1e-4f) << "along the viewing direction";
    // The near plane is set at 1, so on the central ray the origin lies 1 unit from the camera.
    EXPECT_NEAR(glm::distance(centre.origin, hop::Vec3(3, 8, 20)), 1.0f, 1e-3f) << "from the near plane";

    for (hop::Vec3 world : {hop::Vec3(0, 0, 0), hop::Vec3(6, 2, -5), hop::Vec3(-4, 1, 3)}) {
        // A round trip: the point is projected to the window, and the ray cast back through that
        // spot has to meet it again.
        hop::Vec2 screen(camera->project(world, window));
        hop::Ray ray;
        UtilityHelper::getCameraToViewportRay(camera, screen, &ray);
        hop::Vec3 toWorld = world - ray.origin;
        // Subtracting the part of toWorld that runs along the ray leaves its perpendicular part,
        // whose length is the distance from the point to the ray's line. This holds only for a
        // direction of unit length.
        hop::Vec3 offLine = toWorld - glm::dot(toWorld, ray.direction) * ray.direction;
        EXPECT_LT(glm::length(offLine), 1e-2f) << world.x << "," << world.y << "," << world.z;
        // The distance check treats the ray as an endless line and would accept a point behind the
        // origin; the positive dot product rules that out.
        EXPECT_GT(glm::dot(toWorld, ray.direction), 0.0f) << "ahead of the origin";
    }

    // Starts with recognisable values, so any write to the output made for a null camera would
    // show.
    hop::Ray untouched(hop::Vec3(1, 2, 3), hop::Vec3(0, 1, 0));
    UtilityHelper::getCameraToViewportRay(nullptr, hop::Vec2(10, 10), &untouched);
    EXPECT_EQ(untouched.origin, hop::Vec3(1, 2, 3));
    EXPECT_EQ(untouched.direction, hop::Vec3(0, 1, 0));
}

TEST_F(PickingAndScreenshots, ScreenshotSavesByExtensionAndCallsBackOnTheNextFrame) {
    struct Case {
        const char* name;
        bool saved;
        const char* logLine;
    } cases[] = {
        {"shot.png", true, nullptr},
        {"a.b.png", true, nullptr},
        {"shot.jpg", true, nullptr},
        {"shot.bmp", false, "the image can only be saved as JPG or PNG format"},
        {"noextension", false, "the image can only be saved as JPG or PNG format"},
        {"../escape.png", false, "may not hold a path"},
        {"sub/dir.png", false, "may not hold a path"},
        {"/tmp/absolute.png", false, "may not hold a path"},
    };
    // The log is cleared for each case, because several share the same message and an earlier line
    // would otherwise satisfy a later check.
    for (const Case& c : cases) {
        m_log.clear();
        std::string got;
        // The callback writes to got by reference and runs after this call has returned, so got
        // has to live until the frame is stepped below.
        UtilityHelper::screenshot(c.name, [&](const std::string& path) { got = path; });
        EXPECT_EQ(got, "") << c.name << ": not inside the call";
        stepFrames(1);
        // The name is appended directly, so the writable path has to end with its own separator.
        const std::string expected = hop::FileUtils::getInstance().getWritablePath() + c.name;
        if (c.saved) {
            EXPECT_EQ(got, expected) << c.name;
            hop::Image image;
            ASSERT_TRUE(image.initWithFile(expected)) << c.name;
            EXPECT_EQ(image.getWidth(), 960);
            EXPECT_EQ(image.getHeight(), 1920);
        } else {
            EXPECT_EQ(got, "") << c.name << ": never called";
            EXPECT_TRUE(m_log.contains(c.logLine)) << c.name;
        }
    }
    // PNG and JPG by their extension, whatever else the name holds.
    std::string bytes = hop::FileUtils::getInstance().readText(m_dir.string() + "/a.b.png");
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    bytes = hop::FileUtils::getInstance().readText(m_dir.string() + "/shot.jpg");
    // Plain char may be signed, in which case 0xFF would read as -1 and the comparison would fail
    // without the cast.
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(0)), 0xFFu);
    EXPECT_FALSE(std::filesystem::exists(m_dir.parent_path() / "escape.png"));
}

}  // namespace
