// The command line: engine options in both forms, store presets, game options passed on, bad values.
#include "engine/platform/LaunchOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a program name in front of the options, as main receives it in argv[0], so the cases list
// options alone. The vector is taken by value, so the insert changes only this copy; the pointers
// in it must stay valid until the parser returns, as string literals do.
bool parse(std::vector<const char*> args, hop::LaunchOptions& options, std::string& error) {
    args.insert(args.begin(), "hopstone");
    return hop::parseLaunchOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(LaunchOptions, DefaultsWithoutArguments) {
    hop::LaunchOptions options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_EQ(options.videoMode, hop::VideoMode::Window);
    EXPECT_EQ(options.windowWidth, 540);
    EXPECT_EQ(options.windowHeight, 1080);
    EXPECT_FALSE(options.windowSizeGiven) << "a window fits the display unless --window is given";
    EXPECT_FALSE(options.verbose);
    // The default length is negative, which the command line cannot produce because --run-for -3
    // is refused, so it stays distinct from any length asked for.
    EXPECT_LT(options.runFor, 0.0);
    EXPECT_FALSE(options.hasSeed);
    EXPECT_FALSE(options.usesSimulatedTime());
}

TEST(LaunchOptions, EveryEngineOptionAndTheGameOptionsInOrder) {
    hop::LaunchOptions options;
    std::string error;
    // Both ways of giving a value are mixed: --data-dir takes the next argument, --resource-dir=/r
    // carries its own. The options for the game stand between the engine's, so the test also shows
    // that each one takes exactly its own value.
    ASSERT_TRUE(parse({"--data-dir", "/tmp/d", "--resource-dir=/r", "--lang", "zh", "--seed", "42", "--window",
                       "300x600", "--headless", "--script", "s.txt", "--screenshot-dir", "shots", "--run-for",
                       "600", "--log", "l.txt", "--set", "UserGoldNum=99", "--scene", "maze", "--set",
                       "Empty=", "--level", "3", "--set=A=b=c", "--verbose"},
                      options, error))
        << error;
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_EQ(options.resourceDir, "/r");
    EXPECT_EQ(options.language, "zh");
    EXPECT_TRUE(options.hasSeed);
    EXPECT_EQ(options.seed, 42u);
    EXPECT_EQ(options.windowWidth, 300);
    EXPECT_EQ(options.windowHeight, 600);
    EXPECT_TRUE(options.windowSizeGiven);
    EXPECT_TRUE(options.verbose);
    // Both --window and --headless were given: the size is kept, but it does not turn the mode
    // back to a window.
    EXPECT_EQ(options.videoMode, hop::VideoMode::Headless);
    EXPECT_EQ(options.scriptFile, "s.txt");
    EXPECT_EQ(options.screenshotDir, "shots");
    EXPECT_DOUBLE_EQ(options.runFor, 600.0);
    EXPECT_EQ(options.logFile, "l.txt");
    // The size is asserted, not just expected, because the lines below index up to 2 and would
    // read past the end of a shorter list.
    ASSERT_EQ(options.storeValues.size(), 3u);
    EXPECT_EQ(options.storeValues[0], std::make_pair(std::string("UserGoldNum"), std::string("99")));
    // A key with nothing after the equals sign is a valid empty value; an empty key, as in "=x",
    // is refused.
    EXPECT_EQ(options.storeValues[1], std::make_pair(std::string("Empty"), std::string()));
    // Only the first equals sign after the key separates. "--set=A=b=c" gives the value "A=b=c" to
    // --set, and that splits into "A" and "b=c".
    EXPECT_EQ(options.storeValues[2], std::make_pair(std::string("A"), std::string("b=c")));
    // What the engine does not know is passed on word by word, in its original order, with the
    // engine options between taken out.
    EXPECT_EQ(options.gameArguments, (std::vector<std::string>{"--scene", "maze", "--level", "3"}));
    EXPECT_EQ(hop::findGameOption(options.gameArguments, "--scene"), "maze");
    EXPECT_EQ(hop::findGameOption(options.gameArguments, "--level"), "3");
    EXPECT_EQ(hop::findGameOption(options.gameArguments, "--missing", "none"), "none");
    EXPECT_TRUE(options.usesSimulatedTime());
}

TEST(LaunchOptions, GameOptionInEqualsFormAndWithoutValue) {
    EXPECT_EQ(hop::findGameOption({"--scene=menu"}, "--scene"), "menu");
    // "--scenery=x" starts with "--scene", but a shared beginning is not a match: the name has to
    // end at the equals sign. The fallback comes back instead.
    EXPECT_EQ(hop::findGameOption({"--scenery=x"}, "--scene", "-"), "-");
    // The option is the last word, so no value follows it and the fallback is returned.
    EXPECT_EQ(hop::findGameOption({"--scene"}, "--scene", "-"), "-");
}

TEST(LaunchOptions, SimulatedTimeOnlyWithoutAWindow) {
    struct Case {
        std::vector<const char*> args;
        bool simulated;
    };
    // Simulated time needs two things at once: no window (headless or offscreen) and a script or a
    // run length. Offscreen alone is not enough.
    const Case cases[] = {
        {{"--headless", "--run-for", "1"}, true},
        {{"--offscreen", "--script", "s"}, true},
        {{"--offscreen"}, false},
        {{"--script", "s"}, false},  // a window runs on the clock even with a script
    };
    for (const Case& c : cases) {
        hop::LaunchOptions options;
        std::string error;
        ASSERT_TRUE(parse(c.args, options, error)) << error;
        // Two cases begin with --offscreen, so the argument count is printed as well: 3 words for
        // the scripted one, 1 for the other.
        EXPECT_EQ(options.usesSimulatedTime(), c.simulated) << c.args[0] << " " << c.args.size();
    }
}

TEST(LaunchOptions, BadValuesAreRefusedWithTheOptionNamed) {
    struct Case {
        std::vector<const char*> args;
        const char* named;
    };
    // Values are refused for their type (seven, 1.5), their range (-1, a width of 0), their shape
    // (100 without a height) or because they are missing, be it at the end of the line or after
    // the equals sign.
    const Case cases[] = {
        {{"--lang", "fr"}, "--lang"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--seed", "seven"}, "--seed"},
        {{"--window", "100"}, "--window"},
        {{"--window", "0x100"}, "--window"},
        {{"--window", "axb"}, "--window"},
        {{"--run-for", "-3"}, "--run-for"},
        {{"--set", "novalue"}, "--set"},
        {{"--set", "=x"}, "--set"},
        {{"--data-dir"}, "--data-dir"},
        {{"--script="}, "--script"},
    };
    for (const Case& c : cases) {
        hop::LaunchOptions options;
        std::string error;
        EXPECT_FALSE(parse(c.args, options, error)) << c.args[0];
        // A refusal alone is not enough: the message has to contain the option's name, so the user
        // can find the bad word in a long command line.
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

}  // namespace
