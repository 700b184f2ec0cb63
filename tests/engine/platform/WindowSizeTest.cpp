// The first window size: asked for, last used, fitted to the display; and the settings file.
#include "engine/platform/WindowSize.h"

#include "engine/core/Log.h"
#include "engine/data/PropertyList.h"
#include "engine/data/Value.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// One display and the window expected on it. The display text becomes part of the test's name, so
// it has to be unique and made only of letters, digits and underscores.
struct FitCase {
    const char* display;
    int displayWidth, displayHeight;
    int width, height;
};

class WindowFit : public testing::TestWithParam<FitCase> {};

TEST_P(WindowFit, LargestHalfWideWindowWithinNinetyPercentOfTheUsableHeight) {
    const FitCase& c = GetParam();
    int width = 0, height = 0;
    // The 0.5 is width over height. For 1366x768, 90 percent of the height is 691.2; half of 691
    // rounds down to a width of 345, and twice that gives a height of 690, so the ratio stays
    // exact.
    hop::fitWindowToDisplay(c.displayWidth, c.displayHeight, 0.5f, width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_LE(height, c.displayHeight * 0.9);
    // This bound matters for the 300x1000 display: 90 percent of its height would ask for a width
    // of 450, so the width is held at 300 and the height follows as 600.
    EXPECT_LE(width, c.displayWidth);
}

INSTANTIATE_TEST_SUITE_P(Displays, WindowFit,
                         testing::Values(FitCase{"laptop_1366x768", 1366, 768, 345, 690},
                                         FitCase{"laptop_with_panel_1366x728", 1366, 728, 327, 654},
                                         FitCase{"square_1280x1024", 1280, 1024, 460, 920},
                                         FitCase{"full_hd_1920x1080", 1920, 1080, 486, 972},
                                         FitCase{"uhd_3840x2160", 3840, 2160, 972, 1944},
                                         // A display narrower than half its height: the width decides.
                                         FitCase{"narrow_300x1000", 300, 1000, 300, 600},
                                         FitCase{"tiny_100x100", 100, 100, 45, 90}),
                         [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.display); });

TEST(WindowSize, AskedForWinsThenTheLastSizeWhileItFitsThenTheDisplay) {
    // One request is changed step by step, so the order of the blocks matters: each takes away the
    // choice that won before and lets the next one win.
    hop::WindowSizeRequest request;
    request.displayWidth = 1366;
    request.displayHeight = 768;
    request.savedWidth = 300;
    request.savedHeight = 600;
    // 800x900 is taller than the display and not half as wide as high, yet it is taken as it
    // stands: a size asked for is not fitted.
    request.givenWidth = 800;
    request.givenHeight = 900;

    hop::WindowSizeChoice asked = hop::chooseWindowSize(request);
    EXPECT_EQ(asked.width, 800);
    EXPECT_EQ(asked.height, 900);
    EXPECT_STREQ(asked.reason, "asked for");

    // Zero stands for not given, which lets the saved 300x600 win; it fits within the 768 high
    // display.
    request.givenWidth = request.givenHeight = 0;
    hop::WindowSizeChoice saved = hop::chooseWindowSize(request);
    EXPECT_EQ(saved.width, 300);
    EXPECT_EQ(saved.height, 600);
    EXPECT_STREQ(saved.reason, "last used");

    // Last used on a taller screen: it no longer fits this one.
    request.savedWidth = 540;
    request.savedHeight = 1080;
    hop::WindowSizeChoice fitted = hop::chooseWindowSize(request);
    EXPECT_EQ(fitted.width, 345);
    EXPECT_EQ(fitted.height, 690);
    EXPECT_STREQ(fitted.reason, "fits the display");

    // With nothing filled in there is no display to fit, and the result is 540x1080, the size
    // LaunchOptions also starts with.
    hop::WindowSizeChoice unknown = hop::chooseWindowSize(hop::WindowSizeRequest());
    EXPECT_EQ(unknown.width, 540);
    EXPECT_EQ(unknown.height, 1080);
}

// googletest builds a new fixture for each test, so every test starts with its own scratch folder,
// no settings file and its own log capture.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        m_path = m_scratch.file("settings.plist");
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next call reads it. Opening it this way also discards what the file held
    // before.
    void write(const std::string& text) { std::ofstream(m_path) << text; }

    hop::test::ScratchFolder m_scratch;
    std::string m_path;
    hop::test::LogCapture m_log;
};

TEST_F(SettingsFile, SizeRoundTripsAndOtherEntriesSurvive) {
    int width = 0, height = 0;
    EXPECT_FALSE(hop::readSavedWindowSize(m_path, width, height));
    EXPECT_EQ(m_log.joined(), "");  // no file yet is no fault

    hop::ValueMap other;
    other["volume"] = hop::Value(7);
    // The file first holds only another setting, so saving the size has to merge into what is
    // there. A writer that stored just its two numbers would lose the volume checked at the end.
    ASSERT_TRUE(hop::writePropertyListFile(hop::Value(other), m_path));
    ASSERT_TRUE(hop::writeSavedWindowSize(m_path, 400, 800));
    ASSERT_TRUE(hop::readSavedWindowSize(m_path, width, height));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 800);
    EXPECT_EQ(hop::readPropertyListFile(m_path).asValueMap().at("volume").asInt(), 7);
}

TEST_F(SettingsFile, BrokenOrImplausibleFileIsLoggedAndIgnored) {
    struct Case {
        const char* text;
        const char* logged;
    };
    // The cases fail at successive stages: text that is cut off, a readable list whose root is not
    // a dictionary, a negative width, and a width that is not a number.
    const Case cases[] = {
        {"<plist><dict><key>windowWidth</key>", "PropertyList: cannot read"},
        {"<plist><array/></plist>", "holds no settings"},
        {"<plist><dict><key>windowWidth</key><integer>-5</integer><key>windowHeight</key><integer>9</integer>"
         "</dict></plist>",
         "holds no usable window size"},
        {"<plist><dict><key>windowWidth</key><string>wide</string><key>windowHeight</key><integer>9</integer>"
         "</dict></plist>",
         "holds no usable window size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The last two cases expect the same message, so a line left over from the one before
        // would let the last case pass without logging anything.
        m_log.clear();
        write(c.text);
        int width = 0, height = 0;
        EXPECT_FALSE(hop::readSavedWindowSize(m_path, width, height));
        EXPECT_TRUE(m_log.contains(c.logged)) << m_log.joined();
        // A broken file is replaced whole by the next save.
        ASSERT_TRUE(hop::writeSavedWindowSize(m_path, 330, 660));
        // Reading back shows that the save did not depend on understanding the old content: after
        // each kind of damage the file is usable again.
        ASSERT_TRUE(hop::readSavedWindowSize(m_path, width, height));
        EXPECT_EQ(width, 330);
    }
}

}  // namespace
