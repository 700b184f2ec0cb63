// The log: levels against the stderr threshold, sinks and files that keep every line, rotation.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(HOP_BINARY_DIR) / "test-output" / "log" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(Log, StderrShowsOnlyLinesAtItsLevelWhileSinksAndTheFileGetEveryLineWithItsText) {
    const fs::path file = scratch("levels") / "all.log";
    ASSERT_TRUE(hop::setLogFile(file.string()));
    std::vector<std::string> sunk;
    int sink = hop::addLogSink([&](const std::string& line) { sunk.push_back(line); });
    const hop::LogLevel before = hop::getStderrLevel();
    hop::setStderrLevel(hop::LogLevel::Warning);

    testing::internal::CaptureStderr();
    hop::log("roster %d", 1);
    hop::logWarning("cannot read [%s]", "a.plist");
    hop::logError("Assert failed: %s", "x");
    const std::string console = testing::internal::GetCapturedStderr();

    hop::setStderrLevel(before);
    hop::removeLogSink(sink);
    hop::setLogFile(std::string());
    EXPECT_EQ(console, "cannot read [a.plist]\nAssert failed: x\n");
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
    const fs::path dir = scratch("rotation");
    const fs::path file = dir / "game.log";
    hop::setLogToStderr(false);
    for (const char* run : {"first", "second", "third", "fourth"}) {
        ASSERT_TRUE(hop::setRotatingLogFile(file.string(), 16));
        hop::log("%s run, a line longer than the limit", run);
        hop::setRotatingLogFile(std::string(), 0);
    }
    // A file within the limit is appended to.
    ASSERT_TRUE(hop::setRotatingLogFile((dir / "small.log").string(), 1000));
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
    EXPECT_FALSE(hop::setRotatingLogFile((scratch("missing") / "no" / "such" / "x.log").string(), 100));
    hop::log("still goes to stderr and the sinks");
}

}  // namespace
