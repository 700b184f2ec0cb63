// The log: levels against the stderr threshold, sinks and files that keep every line, rotation.
#include "engine/core/Log.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A path that cannot be opened gives an empty string, so a file that was not written shows up as a
// text mismatch in the caller's check.
std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}


TEST(Log, StderrShowsOnlyLinesAtItsLevelWhileSinksAndTheFileGetEveryLineWithItsText) {
    hop::test::ScratchFolder scratch;
    const fs::path file = fs::path(scratch.path()) / "all.log";
    ASSERT_TRUE(hop::setLogFile(file.string()));
    std::vector<std::string> sunk;
    // The lambda holds a reference to a local vector, so the sink has to be removed before the
    // test returns.
    int sink = hop::addLogSink([&](const std::string& line) { sunk.push_back(line); });
    const hop::LogLevel before = hop::getStderrLevel();
    hop::setStderrLevel(hop::LogLevel::Warning);

    testing::internal::CaptureStderr();
    hop::log("roster %d", 1);
    hop::logWarning("cannot read [%s]", "a.plist");
    hop::logError("Assert failed: %s", "x");
    const std::string console = testing::internal::GetCapturedStderr();

    // Level, sinks and file belong to the whole process, so they are put back before the checks.
    // The empty path also ends writing to the file before it is read back.
    hop::setStderrLevel(before);
    hop::removeLogSink(sink);
    hop::setLogFile(std::string());
    EXPECT_EQ(console, "cannot read [a.plist]\nAssert failed: x\n");
    // A sink gets the bare line, while stderr and the file get it with a newline added.
    EXPECT_EQ(sunk, (std::vector<std::string>{"roster 1", "cannot read [a.plist]", "Assert failed: x"}));
    EXPECT_EQ(readAll(file), "roster 1\ncannot read [a.plist]\nAssert failed: x\n");
}

TEST(Log, InfoThresholdShowsEveryLine) {
    const hop::LogLevel before = hop::getStderrLevel();
    hop::setStderrLevel(hop::LogLevel::Info);
    testing::internal::CaptureStderr();
    hop::log("one");
    hop::logWarning("two");
    const std::string console = testing::internal::GetCapturedStderr();
    hop::setStderrLevel(before);
    EXPECT_EQ(console, "one\ntwo\n");
}

TEST(Log, RotatingFileMovesAGrownFileAsideAndKeepsTwoGenerations) {
    hop::test::ScratchFolder scratch;
    const fs::path dir = scratch.path();
    const fs::path file = dir / "game.log";
    hop::setLogToStderr(false);
    // Each run's line is longer than 16 characters, so the next run finds the file over the limit
    // and moves it aside. By the fourth run "third" is in .1, "second" in .2 and "first" has
    // dropped off the end.
    for (const char* run : {"first", "second", "third", "fourth"}) {
        ASSERT_TRUE(hop::setRotatingLogFile(file.string(), 16));
        hop::log("%s run, a line longer than the limit", run);
        hop::setRotatingLogFile(std::string(), 0);
    }
    // A file within the limit is appended to.
    ASSERT_TRUE(hop::setRotatingLogFile((dir / "small.log").string(), 1000));
    // "a" and its newline are far below 1000 bytes, so the second opening keeps them and "b" lands
    // behind.
    hop::log("a");
    hop::setRotatingLogFile(std::string(), 0);
    ASSERT_TRUE(hop::setRotatingLogFile((dir / "small.log").string(), 1000));
    hop::log("b");
    hop::setRotatingLogFile(std::string(), 0);
    hop::setLogToStderr(true);

    EXPECT_EQ(readAll(file), "fourth run, a line longer than the limit\n");
    EXPECT_EQ(readAll(dir / "game.log.1"), "third run, a line longer than the limit\n");
    EXPECT_EQ(readAll(dir / "game.log.2"), "second run, a line longer than the limit\n");
    EXPECT_FALSE(fs::exists(dir / "game.log.3"));
    EXPECT_EQ(readAll(dir / "small.log"), "a\nb\n");
}

TEST(Log, RotatingFileInAFolderThatIsMissingIsRefused) {
    hop::test::ScratchFolder scratch;
    EXPECT_FALSE(hop::setRotatingLogFile((fs::path(scratch.path()) / "no" / "such" / "x.log").string(), 100));
    // With the file refused, logging must still work without one; the test only asks that this
    // call returns.
    hop::log("still goes to stderr and the sinks");
}

TEST(Log, LevelSinksHearEachLineWithItsLevelInTurnWithThePlainOnes) {
    std::vector<std::string> heard;
    const int plain = hop::addLogSink([&](const std::string& line) { heard.push_back("plain " + line); });
    const int levelled = hop::addLevelLogSink([&](hop::LogLevel level, const std::string& line) {
        // Indexed by the level's numeric value, so the table depends on info, warning and error
        // being 0, 1 and 2.
        const char* names[] = {"info", "warning", "error"};
        heard.push_back(std::string(names[static_cast<int>(level)]) + " " + line);
    });
    const bool wasOnStderr = hop::getLogToStderr();
    hop::setLogToStderr(false);
    EXPECT_FALSE(hop::getLogToStderr());
    hop::log("a");
    hop::logWarning("b");
    // Each sink is removed by its own id: "c" reaches just the levelled one, and "unheard" reaches
    // neither.
    hop::removeLogSink(plain);
    hop::logError("c");
    hop::removeLogSink(levelled);
    hop::log("unheard");
    hop::setLogToStderr(wasOnStderr);
    // For one line the sinks run in the order they were added, whichever kind they are.
    EXPECT_EQ(heard, (std::vector<std::string>{"plain a", "info a", "plain b", "warning b", "error c"}));
}

}  // namespace
