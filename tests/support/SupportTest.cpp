// The tests' own support: a scratch folder per test that is made fresh, removed when the test
// passes and kept when it fails, and a log capture that tells levels apart, puts things back and
// shows what it caught when the test fails.
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using hop::test::LogCapture;
using hop::test::ScratchFolder;

// The tests here check the two support classes from inside a running test and, for what happens
// once a test has ended, from outside through a child program. A test cannot see its own folder
// being removed, and a deliberate failure here would fail this program too, so runChild starts the
// child and hands back its exit status and output. The table-driven test compares those, and the
// files left on disk, with what each case expects. The log tests work on the process-wide stderr
// switch and sinks, so each capture has to undo its changes before the next check.
TEST(ScratchFolder, IsTheTestsOwnMadeFreshAndOutlivesItsObjectUntilTheTestEnds) {
    const fs::path expected = fs::path(HOP_TEST_OUTPUT_DIR) / HOP_TEST_BINARY / "ScratchFolder" /
                              "IsTheTestsOwnMadeFreshAndOutlivesItsObjectUntilTheTestEnds";
    // The planted file makes the emptiness check below mean something even on a first run.
    fs::create_directories(expected / "left-over");
    std::ofstream(expected / "left-over" / "old.txt") << "from an earlier run";
    std::string written;
    {
        ScratchFolder scratch;
        EXPECT_EQ(fs::path(scratch.path()), expected);
        ASSERT_TRUE(fs::is_directory(scratch.path()));
        EXPECT_TRUE(fs::is_empty(scratch.path())) << "an earlier run's files are gone";

        written = scratch.write("a/b/c.txt", "bytes");
        EXPECT_EQ(written, scratch.file("a/b/c.txt"));
        std::ifstream in(written);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "bytes");

        // Making this folder empties only its own subfolder. The other order would not work: an
        // unnamed folder made later removes everything under the test's path, named folders
        // included.
        ScratchFolder second("second");
        EXPECT_EQ(fs::path(second.path()), expected / "second");
        EXPECT_TRUE(fs::exists(written)) << "a named folder inside does not empty the test's";
    }
    // Both objects are gone by now; removal waits for ScratchCleaner's OnTestEnd, which runs after
    // the body.
    EXPECT_TRUE(fs::exists(written)) << "what a harness or a fixture wrote stays until the test ends";
}

struct ChildRun {
    // Stays -1 when the child could not be started or did not exit normally, a value no exit code
    // can take.
    int status = -1;
    std::string output;
};

// Runs one test of the child program; `environment` is put before the command ("NAME=VALUE ").
ChildRun runChild(const std::string& test, const std::string& environment = std::string()) {
    // popen reads only stdout, while LogCapture prints a failed test's lines to stderr, hence the
    // redirect.
    const std::string command =
        environment + HOP_SUPPORT_CHILD + std::string(" --gtest_filter=Child.") + test + " 2>&1";
    ChildRun run;
    FILE* child = popen(command.c_str(), "r");
    if (!child) return run;
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), child)) > 0) run.output.append(buffer.data(), n);
    // pclose waits for the child and returns a wait status, not the exit code, so the code has to
    // be unpacked from it.
    const int status = pclose(child);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ScratchFolder, APassingTestLeavesNothingAndAFailedOneKeepsItsFolderAndShowsItsLog) {
    const fs::path childOutput = fs::path(HOP_TEST_OUTPUT_DIR) / HOP_SUPPORT_CHILD_NAME / "Child";
    const struct {
        const char* test;
        const char* environment;
        int status;
        bool kept;
        bool logShown;
    } cases[] = {
        {"PassesAfterWriting", "", 0, false, false},
        {"FailsAfterWriting", "", 1, true, true},
        {"PassesAfterWriting", "HOP_KEEP_TEST_OUTPUT=1 ", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + c.test);
        // Cases one and three share a folder, and a kept one from an earlier run would pass for
        // this run's evidence.
        fs::remove_all(childOutput / c.test);
        const ChildRun run = runChild(c.test, c.environment);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(fs::exists(childOutput / c.test / "evidence.txt"), c.kept) << run.output;
        // Both child tests log a line containing this text, so one search serves the passing and
        // failing cases.
        EXPECT_EQ(run.output.find("a line") != std::string::npos, c.logShown) << run.output;
        fs::remove_all(childOutput / c.test);
    }
}

TEST(LogCapture, CollectsLinesByLevelAndCountsThem) {
    LogCapture log;
    hop::log("store opened [a.db]");
    hop::logWarning("cannot read [a.plist]");
    hop::logError("Assert failed: x");
    hop::log("store opened [a.db]");

    EXPECT_EQ(log.lines(), (std::vector<std::string>{"store opened [a.db]", "cannot read [a.plist]",
                                                     "Assert failed: x", "store opened [a.db]"}));
    EXPECT_EQ(log.lines(hop::LogLevel::Warning), (std::vector<std::string>{"cannot read [a.plist]"}));
    EXPECT_EQ(log.lines(hop::LogLevel::Error), (std::vector<std::string>{"Assert failed: x"}));
    EXPECT_EQ(log.lines(hop::LogLevel::Info).size(), 2u);

    // Lines are counted, not occurrences: "[a." is in both store lines and the plist line, giving
    // 3, but no line equals it, giving 0.
    const struct {
        const char* text;
        int containing;
        int equal;
    } cases[] = {
        {"store opened [a.db]", 2, 2},
        {"[a.", 3, 0},
        {"cannot read", 1, 0},
        {"never logged", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(log.count(c.text), c.containing) << c.text;
        EXPECT_EQ(log.contains(c.text), c.containing > 0) << c.text;
        EXPECT_EQ(log.countEqual(c.text), c.equal) << c.text;
    }
    EXPECT_EQ(log.joined(), "store opened [a.db]\ncannot read [a.plist]\nAssert failed: x\nstore opened [a.db]\n");

    // Clearing leaves the sink registered, so the next line becomes the first one again.
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    hop::log("after clearing");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"after clearing"}));
}

TEST(LogCapture, NestedCapturesBothHearAndEachPutsStderrBackAsItWas) {
    ASSERT_TRUE(hop::getLogToStderr());
    {
        LogCapture outer;
        EXPECT_FALSE(hop::getLogToStderr());
        {
            LogCapture inner;
            hop::log("heard by both");
            EXPECT_EQ(inner.lines(), (std::vector<std::string>{"heard by both"}));
        }
        // The inner capture saved false when it was made, so it restores false; switching stderr
        // on unconditionally would break the outer one.
        EXPECT_FALSE(hop::getLogToStderr()) << "the inner capture gives back the outer's silence";
        hop::log("heard by the outer only");
        EXPECT_EQ(outer.lines(), (std::vector<std::string>{"heard by both", "heard by the outer only"}));
    }
    EXPECT_TRUE(hop::getLogToStderr());

    // The exact match below also shows that an empty capture prints nothing of its own.
    testing::internal::CaptureStderr();
    { LogCapture gone; }
    hop::logWarning("on stderr again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "on stderr again\n");
}

}  // namespace
