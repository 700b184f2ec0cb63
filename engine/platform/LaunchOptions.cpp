// The command line of an application: engine options, store presets and the options left to the game.
#include "engine/platform/LaunchOptions.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace hop {
namespace {

// Turns argv into a LaunchOptions in one pass and later lets the game look up its own options.
// Flags are matched first, then options with a value through a table of setters that check and
// store it. What matches neither goes to gameArguments unchanged, where findGameOption searches
// it. The number helpers accept a text only if all of it is a number, so a malformed value stops
// the parse with an error.
bool parseNumber(const std::string& text, double& out) {
    // Needed because strtod would stop at once on the terminating zero of an empty text, which the
    // test below would take for success.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0';
}

// Splits "540x1080" at the first x of either case. Width and height are written only when both
// halves are good, so a bad value leaves the defaults in place.
bool parseWindowSize(const std::string& text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    double w = 0, h = 0;
    if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) return false;
    // The range is tested before the casts, since converting a double that does not fit an int is
    // undefined. Comparing with the cast value refuses fractions: 540.5 differs from 540.
    if (w < 1 || h < 1 || w > 16384 || h > 16384 || w != static_cast<int>(w) || h != static_cast<int>(h)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

bool parseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, std::string& error) {
    // Starts from the defaults, so nothing from an earlier parse into the same object remains.
    options = LaunchOptions();
    if (argc > 0 && argv[0]) options.programPath = argv[0];

    using Setter = std::function<bool(const std::string&)>;
    // Options with a value; each setter returns false when the value is malformed.
    const std::map<std::string, Setter> valued = {
        {"--data-dir", [&](const std::string& v) { options.dataDir = v; return !v.empty(); }},
        {"--resource-dir", [&](const std::string& v) { options.resourceDir = v; return !v.empty(); }},
        {"--lang", [&](const std::string& v) { options.language = v; return v == "en" || v == "zh"; }},
        {"--seed", [&](const std::string& v) {
             double n = 0;
             // The upper bound is the largest uint32_t, checked before the cast for the same
             // reason as the window size. A double holds each 32-bit integer exactly, so no seed
             // is rounded.
             if (!parseNumber(v, n) || n < 0 || n > 4294967295.0 || n != static_cast<uint32_t>(n)) return false;
             // Zero is a valid seed, so a separate flag has to tell "--seed 0" from no seed at
             // all.
             options.hasSeed = true;
             options.seed = static_cast<uint32_t>(n);
             return true;
         }},
        {"--window", [&](const std::string& v) {
             options.windowSizeGiven = parseWindowSize(v, options.windowWidth, options.windowHeight);
             return options.windowSizeGiven;
         }},
        {"--script", [&](const std::string& v) { options.scriptFile = v; return !v.empty(); }},
        {"--screenshot-dir", [&](const std::string& v) { options.screenshotDir = v; return !v.empty(); }},
        {"--run-for", [&](const std::string& v) { return parseNumber(v, options.runFor) && options.runFor >= 0; }},
        {"--log", [&](const std::string& v) { options.logFile = v; return !v.empty(); }},
        {"--set", [&](const std::string& v) {
             // Only the first '=' separates: "a=b=c" stores "b=c" under "a". The value may be
             // empty, the key may not.
             size_t eq = v.find('=');
             if (eq == std::string::npos || eq == 0) return false;
             options.storeValues.emplace_back(v.substr(0, eq), v.substr(eq + 1));
             return true;
         }},
    };

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        // Headless and offscreen set the same field, so the later of the two on the command line
        // wins.
        if (arg == "--headless") {
            options.videoMode = VideoMode::Headless;
            continue;
        }
        if (arg == "--offscreen") {
            options.videoMode = VideoMode::Offscreen;
            continue;
        }
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        // Parsing goes on after this, so a bad option later in the line still makes the call fail.
        if (arg == "--help" || arg == "-h") {
            options.showHelp = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool inlineValue = false;
        size_t eq = arg.find('=');
        // The split is at the first '=', so "--set=KEY=VALUE" gives the name "--set" and leaves
        // "KEY=VALUE" for its setter to split again.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        auto setter = valued.find(name);
        if (setter == valued.end()) {
            // The whole argument is kept, not just the name, because findGameOption reads the
            // "--scene=menu" form itself.
            options.gameArguments.push_back(arg);  // the game's own, such as --scene NAME
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = name + " needs a value";
                return false;
            }
            // Moves i past the value so the loop does not read it as an option. The next argument
            // is taken whatever it looks like, even with leading dashes.
            value = argv[++i];
        }
        // Some setters store before they check: "--lang fr" leaves "fr" in language and then
        // fails. After a false return the options are only partly filled.
        if (!setter->second(value)) {
            error = "bad value for " + name + ": [" + value + "]";
            return false;
        }
    }
    return true;
}

// This text is written by hand, not built from the table in parseLaunchOptions, so a new option
// has to be added in both places.
std::string getLaunchUsage(const std::string& programName) {
    return "usage: " + programName + " [options] [game options]\n"
           "  --data-dir DIR        writable directory (the store, saved files)\n"
           "  --resource-dir DIR    where the resource folders are (default: Resources beside the binary)\n"
           "  --lang en|zh          device language\n"
           "  --seed N              seed of the shared random generator\n"
           "  --window WxH          window size in pixels (default: the last one, or the largest\n"
           "                        1:2 window within 90% of the display's height); F11: fullscreen\n"
           "  --headless            no window and no GL: frames are queued, not drawn\n"
           "  --offscreen           GL without a display (SDL's offscreen driver on Mesa)\n"
           "  --script FILE         scripted input (see the README)\n"
           "  --screenshot-dir DIR  where the script's screenshots go\n"
           "  --run-for SECONDS     run this much simulated time, then exit\n"
           "  --log FILE            also write the whole log to FILE\n"
           "  --verbose             every log line on stderr (else only warnings and errors)\n"
           "  --set KEY=VALUE       write the store after the launch steps (repeatable)\n";
}

std::string findGameOption(const std::vector<std::string>& arguments, const std::string& name,
                           const std::string& fallback) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // The first match decides, even when it is the last argument and has no value to give.
        if (arg == name) return i + 1 < arguments.size() ? arguments[i + 1] : fallback;
        // The '=' must come right after the name, so "--scenery=x" does not match "--scene".
        // "--scene=" does match and gives an empty string, not the fallback.
        if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
            return arg.substr(name.size() + 1);
        }
    }
    return fallback;
}

}  // namespace hop
