// The hopstone binary as a child process: every mode ends on SIGINT or SIGTERM with the store
// flushed, the window size rule on a given display, and a console that shows only what went wrong.
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;  // an empty value unsets

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts hopstone with these arguments; its stdout and stderr go to `output`.
pid_t spawn(const std::vector<std::string>& arguments, const Env& env, const fs::path& output) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto& entry : env) {
        if (entry.second.empty()) {
            unsetenv(entry.first.c_str());
        } else {
            setenv(entry.first.c_str(), entry.second.c_str(), 1);
        }
    }
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<std::string> all = {HOPSTONE_BINARY, "--resource-dir", HOP_RESOURCE_DIR};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(HOPSTONE_BINARY, argv.data());
    _exit(127);
}

// The exit status, or -1 after killing a child that did not end within the time.
int waitFor(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitForText(const fs::path& file, const std::string& text, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (readAll(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A value as the database file alone holds it, without its write-ahead log: what a flush wrote.
std::string flushedValue(const fs::path& dataDir, const std::string& key) {
    const fs::path copy = dataDir / "flushed-copy.db";
    std::error_code ec;
    fs::copy_file(dataDir / "userdata.db", copy, fs::copy_options::overwrite_existing, ec);
    if (ec) return "<no database>";
    sqlite3* db = nullptr;
    std::string value = "<missing>";
    if (sqlite3_open(copy.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?", -1, &select, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(select) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return value;
}

struct StopCase {
    const char* name;
    std::vector<std::string> arguments;
    Env env;
    int signal;
};

class EveryModeStops : public testing::TestWithParam<StopCase> {};

TEST_P(EveryModeStops, OnTheSignalWithStatusZeroAndTheStoreFlushed) {
    const StopCase& c = GetParam();
    hop::test::ScratchFolder scratch;
    const fs::path dir = scratch.path();
    const fs::path data = dir / "data";
    fs::create_directories(data);
    // A script runs on the simulated clock as fast as frames go: headless, ten minutes of it pass in
    // well under a second. A day of it takes seconds, far longer than the signal takes to arrive;
    // a lost signal ends the run with "the script ended" instead of the stop line.
    std::ofstream(dir / "long.txt") << "wait 86400\n";
    std::vector<std::string> arguments = {"--data-dir", data.string(), "--set", "UserGoldNum=321"};
    for (const std::string& arg : c.arguments) arguments.push_back(arg == "LONG_SCRIPT" ? (dir / "long.txt").string() : arg);

    pid_t pid = spawn(arguments, c.env, dir / "output.txt");
    // The handlers are in place before the launch steps write --set, and a signal caught before the
    // first frame ends the run on that frame: this line is the point to signal at.
    ASSERT_TRUE(waitForText(data / "hopstone.log", "Application: --set UserGoldNum=321", 30)) << readAll(dir / "output.txt");
    kill(pid, c.signal);
    EXPECT_EQ(waitFor(pid, 30), 0) << readAll(dir / "output.txt");
    EXPECT_NE(readAll(data / "hopstone.log").find(c.signal == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"),
              std::string::npos);
    EXPECT_EQ(flushedValue(data, "UserGoldNum"), "321");
    EXPECT_EQ(flushedValue(data, "sdgdsgfdsg"), "true");
}

const Env kOffscreenDisplay = {{"SDL_VIDEODRIVER", "offscreen"}};

INSTANTIATE_TEST_SUITE_P(
    Modes, EveryModeStops,
    testing::Values(StopCase{"headless_bare_sigterm", {"--headless"}, {}, SIGTERM},
                    StopCase{"headless_bare_sigint", {"--headless"}, {}, SIGINT},
                    StopCase{"headless_script_sigterm", {"--headless", "--script", "LONG_SCRIPT"}, {}, SIGTERM},
                    StopCase{"offscreen_script_sigterm", {"--offscreen", "--script", "LONG_SCRIPT"}, {}, SIGTERM},
                    StopCase{"offscreen_run_for_sigint", {"--offscreen", "--run-for", "600"}, {}, SIGINT},
                    StopCase{"window_mode_sigterm", {}, kOffscreenDisplay, SIGTERM},
                    StopCase{"window_mode_sigint", {}, kOffscreenDisplay, SIGINT}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// Window mode with SDL's offscreen driver for a display, and the display size given.
struct WindowRun {
    int status;
    std::string log;
};

WindowRun runWindow(const fs::path& dir, const std::string& display, const std::vector<std::string>& extra,
                    const std::string& script = "wait 0.2\nquit\n") {
    std::ofstream(dir / "quit.txt") << script;
    std::vector<std::string> arguments = {"--data-dir", (dir / "data").string(), "--script", (dir / "quit.txt").string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    fs::remove(dir / "data" / "hopstone.log");
    pid_t pid = spawn(arguments, {{"SDL_VIDEODRIVER", "offscreen"}, {"HOP_FAKE_DISPLAY", display}}, dir / "output.txt");
    WindowRun run;
    run.status = waitFor(pid, 60);
    run.log = readAll(dir / "data" / "hopstone.log");
    return run;
}

TEST(WindowRule, FitsTheDisplayKeepsTheLastSizeInTheSettingsFileAndWindowOptionWins) {
    hop::test::ScratchFolder scratch;
    const fs::path dir = scratch.path();
    WindowRun first = runWindow(dir, "1366x768", {});
    ASSERT_EQ(first.status, 0) << readAll(dir / "output.txt");
    EXPECT_NE(first.log.find("window 345x690 (fits the display; display 1366x768 usable)"), std::string::npos)
        << first.log;
    // The size is kept in the settings file of the data folder, not in the game's store.
    const std::string settings = readAll(dir / "data" / "settings.plist");
    EXPECT_NE(settings.find("<key>windowHeight</key>"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<integer>690</integer>"), std::string::npos) << settings;
    EXPECT_EQ(flushedValue(dir / "data", "windowHeight"), "<missing>");

    WindowRun second = runWindow(dir, "1366x768", {});
    EXPECT_NE(second.log.find("window 345x690 (last used"), std::string::npos) << second.log;

    WindowRun smaller = runWindow(dir, "1280x600", {});  // the last size no longer fits
    EXPECT_NE(smaller.log.find("window 270x540 (fits the display"), std::string::npos) << smaller.log;

    WindowRun asked = runWindow(dir, "1280x600", {"--window", "300x700"});
    EXPECT_NE(asked.log.find("window 300x700 (asked for"), std::string::npos) << asked.log;

    // Ended in fullscreen (F11): the size kept is the window's, not the screen's.
    WindowRun full = runWindow(dir, "1280x600", {}, "wait 0.2\nkey f11\nwait 0.3\nquit\n");
    EXPECT_NE(full.log.find("fullscreen on"), std::string::npos) << full.log;
    WindowRun after = runWindow(dir, "1280x600", {});
    EXPECT_NE(after.log.find("window 270x540 (last used"), std::string::npos) << after.log;
}

TEST(WindowRule, ABrokenSettingsFileIsLoggedAndTheWindowFitsTheDisplay) {
    hop::test::ScratchFolder scratch;
    const fs::path dir = scratch.path();
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.plist") << "<plist><dict><key>windowWidth";
    WindowRun run = runWindow(dir, "1280x1024", {});
    ASSERT_EQ(run.status, 0) << readAll(dir / "output.txt");
    EXPECT_NE(run.log.find("PropertyList: cannot read"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("window 460x920 (fits the display"), std::string::npos) << run.log;
}

TEST(QuietConsole, StderrShowsOnlyWarningsWhileTheLogsKeepEveryLineAndVerboseShowsAll) {
    hop::test::ScratchFolder scratch;
    const fs::path dir = scratch.path();
    const fs::path data = dir / "data";
    // The data folder's path, the user data table and the end of the run are information.
    std::vector<std::string> arguments = {"--headless", "--run-for", "3", "--data-dir", data.string(),
                                          "--log", (dir / "run.log").string()};
    ASSERT_EQ(waitFor(spawn(arguments, {}, dir / "quiet.txt"), 60), 0);
    const std::string quiet = readAll(dir / "quiet.txt");
    for (const char* info : {"path:", "UserGoldNum : ", "ran for 3.00 s"}) {
        EXPECT_EQ(quiet.find(info), std::string::npos) << info << " is on the console:\n" << quiet;
        EXPECT_NE(readAll(dir / "run.log").find(info), std::string::npos) << info;
        EXPECT_NE(readAll(data / "hopstone.log").find(info), std::string::npos) << info;
    }

    arguments.push_back("--verbose");
    ASSERT_EQ(waitFor(spawn(arguments, {}, dir / "verbose.txt"), 60), 0);
    EXPECT_NE(readAll(dir / "verbose.txt").find("UserGoldNum : "), std::string::npos);
}

}  // namespace
