// The command line of an application: engine options, store presets and the options left to the game.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hop {

/// How the application shows its frames.
enum class VideoMode {
    Window,     ///< a desktop window with a GLES 2 context
    Offscreen,  ///< SDL's offscreen video driver: real GL on Mesa, no display needed
    Headless,   ///< no GL at all: frames are queued as commands and never drawn
};

struct LaunchOptions {
    std::string programPath;    ///< argv[0]
    std::string dataDir;        ///< writable directory (empty: the platform default)
    std::string resourceDir;    ///< where the resource folders are (empty: "Resources" beside the binary)
    std::string language;       ///< "en" or "zh"; empty: from the environment
    bool hasSeed = false;
    uint32_t seed = 0;
    int windowWidth = 540;      ///< offscreen and headless frames; a window only when given
    int windowHeight = 1080;
    bool windowSizeGiven = false;  ///< --window was given (else a window fits the display)
    bool verbose = false;          ///< --verbose: every log line on stderr, not only warnings and errors
    VideoMode videoMode = VideoMode::Window;
    std::string scriptFile;
    std::string screenshotDir;
    double runFor = -1.0;       ///< simulated seconds before a clean exit; negative: no limit
    std::string logFile;
    /// --set KEY=VALUE, in order; written after the game's own launch steps on the store.
    std::vector<std::pair<std::string, std::string>> storeValues;
    std::vector<std::string> gameArguments;  ///< every argument the engine does not know, in order
    bool showHelp = false;

    /// Whether frames advance by fixed 1/60 s steps as fast as they can (a script or a time
    /// limit without a window).
    bool usesSimulatedTime() const {
        return videoMode != VideoMode::Window && (!scriptFile.empty() || runFor >= 0.0);
    }
};

/// Parses argv; returns false and fills `error` with one line naming the bad option.
/// Options take their value as the next argument or after "=" ("--seed 7", "--seed=7").
bool parseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, std::string& error);

/// The usage text printed for --help.
std::string getLaunchUsage(const std::string& programName);

/// The value following `name` among game arguments ("--scene menu" gives "menu"), also in the
/// "--scene=menu" form; `fallback` when the option is absent or has no value.
std::string findGameOption(const std::vector<std::string>& arguments, const std::string& name,
                           const std::string& fallback = std::string());

}  // namespace hop
