// Input scripts: parsing every command, bad lines, and the frame-by-frame timing of a run.
#include "engine/platform/InputScript.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Kind = hop::ScriptCommand::Kind;
// The fixed step that turns script seconds into frames: 0.5 s is 30 frames and 2 s is 120.
constexpr float kFrame = 1.0f / 60.0f;

// Records what the script did, one entry per call, tagged with the frame it happened in.
class RecordingTarget : public hop::ScriptTarget {
public:
    void scriptTouchBegan(hop::Vec2 p) override { record("began", p); }
    void scriptTouchMoved(hop::Vec2 p) override { record("moved", p); }
    void scriptTouchEnded(hop::Vec2 p) override { record("ended", p); }
    void scriptBackKey() override { record("back"); }
    void scriptKey(const std::string& name) override { record("key " + name); }
    void scriptBackground() override { record("background"); }
    void scriptForeground() override { record("foreground"); }
    // The answer tells the runner whether a frame will be drawn for the picture. The call is
    // recorded in both cases, so the entries have the same count and differ only in their frames.
    bool scriptScreenshot(const std::string& name) override {
        record("screenshot " + name);
        return canDraw;
    }
    // Looks for the text inside each line, from the start of the log. Lines logged before the
    // command ran therefore count too, and a wait for one of them ends at once.
    bool scriptLogContains(const std::string& text) override {
        for (const auto& line : log) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // A missing key reads as empty text, so a script cannot tell it from a key stored empty;
    // expect-store Missing "" passes for this reason.
    std::string scriptReadStore(const std::string& key) override {
        auto found = store.find(key);
        return found == store.end() ? std::string() : found->second;
    }

    struct Entry {
        int frame;
        std::string what;
        hop::Vec2 point;
    };
    // Calls without a position are stored with the point (0, 0), which means nothing for them.
    void record(const std::string& what, hop::Vec2 p = hop::Vec2(0.0f, 0.0f)) { entries.push_back({frame, what, p}); }

    // Set by the loop that drives the runner, not by the runner. It has to hold the current number
    // before each advance, or the entries are tagged with the wrong frame.
    int frame = 0;
    bool canDraw = true;
    std::vector<std::string> log;
    std::map<std::string, std::string> store;
    std::vector<Entry> entries;
};

// EXPECT_TRUE does not end the calling test, so after a parse error the caller goes on with
// whatever commands it got back. The parser's message is printed with the failure.
std::vector<hop::ScriptCommand> parseOrFail(const std::string& text) {
    std::vector<hop::ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(hop::parseInputScript(text, commands, error)) << error;
    return commands;
}

// Runs frames until the script finishes or the frame limit passes.
void runFrames(hop::InputScriptRunner& runner, RecordingTarget& target, int limit) {
    // The count starts at 0 on each call and goes up after advance, so what the first advance does
    // is tagged frame 0. The limit keeps a script that never ends from hanging the test, which is
    // why callers check isFinished afterwards.
    for (target.frame = 0; target.frame < limit && !runner.isFinished(); ++target.frame) runner.advance(kFrame);
}

TEST(InputScript, ParsesEveryCommand) {
    auto commands = parseOrFail(
        "# a comment\n"
        "\n"
        "wait 1.5\n"
        "tap 480 960\n"
        "swipe 100 200 300 400\n"
        "swipe 1 2 3 4 0.5\n"
        "key back\n"
        "background\n"
        "foreground\n"
        "screenshot menu\n"
        "until-log enter menu scene\n"
        "until-log \"level 3\" 5\n"
        "expect-store UserGoldNum 250\n"
        "expect-store Empty \"\"\n"
        "expect-log toast:金币不足!\n"
        "quit\n");
    // Sixteen lines of text less the comment and the blank one; the assertion also guards the
    // fixed indices below.
    ASSERT_EQ(commands.size(), 14u);
    EXPECT_EQ(commands[0].kind, Kind::Wait);
    EXPECT_FLOAT_EQ(commands[0].seconds, 1.5f);
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_EQ(commands[1].kind, Kind::Tap);
    EXPECT_EQ(commands[1].from, hop::Vec2(480, 960));
    EXPECT_EQ(commands[2].kind, Kind::Swipe);
    EXPECT_EQ(commands[2].to, hop::Vec2(300, 400));
    // The time of a swipe without a fifth number.
    EXPECT_FLOAT_EQ(commands[2].seconds, 0.15f);
    EXPECT_FLOAT_EQ(commands[3].seconds, 0.5f);
    EXPECT_EQ(commands[4].kind, Kind::KeyBack);
    EXPECT_EQ(commands[5].kind, Kind::Background);
    EXPECT_EQ(commands[6].kind, Kind::Foreground);
    EXPECT_EQ(commands[7].kind, Kind::Screenshot);
    EXPECT_EQ(commands[7].text, "menu");
    EXPECT_EQ(commands[8].kind, Kind::UntilLog);
    EXPECT_EQ(commands[8].text, "enter menu scene");
    // The limit when none is given. Text without quotes may hold spaces and runs to the end of the
    // line, except for a closing number, which is taken as the limit.
    EXPECT_FLOAT_EQ(commands[8].seconds, 30.0f);
    // The quotes keep the 3 as part of the text; only the number after the closing quote is the
    // limit.
    EXPECT_EQ(commands[9].text, "level 3");
    EXPECT_FLOAT_EQ(commands[9].seconds, 5.0f);
    EXPECT_EQ(commands[10].text, "UserGoldNum");
    EXPECT_EQ(commands[10].value, "250");
    EXPECT_EQ(commands[11].value, "");
    // Text outside ASCII and the colon pass through unchanged and need no quotes.
    EXPECT_EQ(commands[12].text, "toast:金币不足!");
    EXPECT_EQ(commands[13].kind, Kind::Quit);
}

TEST(InputScript, BadLinesNameTheLine) {
    // Numbers that are not finite need a check of their own. NaN compares false with everything,
    // so a test for "below zero" lets it pass, and a wait that compares elapsed time with it would
    // never end.
    const char* bad[] = {
        "jump 1 2",            // unknown command
        "tap 1",               // too few numbers
        "tap one two",         // not numbers
        "wait -1",             // negative
        "swipe 1 2 3",         // too few
        "key home",            // no such key
        "screenshot ../x",     // out of the screenshot folder
        "screenshot a b",      // one name
        "until-log \"open",    // unterminated quote
        "quit now",            // no arguments
        "wait nan",            // never ends
        "wait inf",
        "wait 1e999",          // past float's range
        "tap 10 -nan",
        "swipe 1 2 3 4 nan",
        "until-log X nan",     // a limit that never passes
        "until-log X infinity",
    };
    for (const char* line : bad) {
        std::vector<hop::ScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(hop::parseInputScript(std::string("wait 0\n") + line + "\n", commands, error)) << line;
        // rfind with position 0 can match only at the very start, so this tests that the message
        // begins with the line number.
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << line << " -> " << error;
        // The valid wait before the bad line is dropped as well: a script with an error yields no
        // commands at all.
        EXPECT_TRUE(commands.empty());
    }
}

TEST(InputScript, NonFiniteNumbersAreNamedAndAQuotedTextMayEndInOne) {
    std::vector<hop::ScriptCommand> commands;
    std::string error;
    EXPECT_FALSE(hop::parseInputScript("wait nan\n", commands, error));
    EXPECT_EQ(error, "line 1: not a finite number: [nan]");
    EXPECT_FALSE(hop::parseInputScript("tap 1 two\n", commands, error));
    EXPECT_EQ(error, "line 1: not a number: [two]");
    // In the first line "nan" is inside the quotes, so it is text and the limit stays at 30 s. In
    // the second the last word is 5, so that is the limit and the "nan" before it is text.
    ASSERT_TRUE(hop::parseInputScript("until-log \"score nan\"\nuntil-log level nan 5\n", commands, error)) << error;
    EXPECT_EQ(commands[0].text, "score nan");
    EXPECT_FLOAT_EQ(commands[0].seconds, 30.0f);
    EXPECT_EQ(commands[1].text, "level nan");
    EXPECT_FLOAT_EQ(commands[1].seconds, 5.0f);
}

TEST(InputScript, AByteOrderMarkIsSkippedAndAScriptOfNoCommandIsFinishedAtOnce) {
    std::vector<hop::ScriptCommand> commands;
    std::string error;
    // Left in place, the three marker bytes would become part of the first word, and "wait" would
    // be an unknown command. The text after \xBF must not begin with a hex digit, since C++ would
    // read it as part of the escape.
    ASSERT_TRUE(hop::parseInputScript("\xEF\xBB\xBFwait 1\nquit\n", commands, error)) << error;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, hop::ScriptCommand::Kind::Wait);
    // The commands still hold the two from the script above, so the first round also shows that
    // the parser clears its output.
    for (const char* empty : {"", "\xEF\xBB\xBF", "# only a comment\n\n   \n"}) {
        ASSERT_TRUE(hop::parseInputScript(empty, commands, error)) << error;
        EXPECT_TRUE(commands.empty());
    }
}

TEST(InputScript, TimingOfWaitsTapsAndSwipes) {
    RecordingTarget target;
    // The runner calls the target during later advances, so the target is declared first and
    // outlives it.
    hop::InputScriptRunner runner(parseOrFail("wait 0.5\ntap 10 20\nswipe 0 0 90 0 0.05\nkey back\n"), target);
    runFrames(runner, target, 1000);
    ASSERT_TRUE(runner.isFinished());
    EXPECT_FALSE(runner.isQuitRequested()) << "the end of a script is not a quit";
    // wait 0.5 = 30 frames; the tap is down in frame 30 and up in 31, in the same frame the swipe
    // starts; a 0.05 s swipe moves in frames 32 and 33 and ends in frame 34 with the back key.
    std::vector<std::pair<int, std::string>> expected = {
        {30, "began"}, {31, "ended"}, {31, "began"}, {32, "moved"}, {33, "moved"}, {34, "ended"}, {34, "back"}};
    // Stops before the loop and the fixed indices below could read past the recorded entries.
    ASSERT_EQ(target.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(target.entries[i].frame, expected[i].first) << i;
        EXPECT_EQ(target.entries[i].what, expected[i].second) << i;
    }
    EXPECT_EQ(target.entries[0].point, hop::Vec2(10, 20));
    // 0.05 s is 3 frames, so the 90 units are covered in steps of 30: moves at 30 and 60, then the
    // end at 90. The tolerance absorbs the rounding of the summed frame times.
    EXPECT_NEAR(target.entries[3].point.x, 30.0f, 0.01f);  // a third of the way
    EXPECT_NEAR(target.entries[4].point.x, 60.0f, 0.01f);
    // Compared exactly, because the touch must end on the point written in the script and not on
    // an interpolated one near it.
    EXPECT_EQ(target.entries[5].point, hop::Vec2(90, 0));
}

TEST(InputScript, ScreenshotTakesOneFrameUnlessNothingIsDrawn) {
    for (bool canDraw : {true, false}) {
        RecordingTarget target;
        target.canDraw = canDraw;
        hop::InputScriptRunner runner(parseOrFail("screenshot a\nbackground\n"), target);
        runFrames(runner, target, 10);
        ASSERT_EQ(target.entries.size(), 2u);
        EXPECT_EQ(target.entries[1].what, "background");
        // With drawing, the screenshot is asked for in frame 0 and the next command waits for
        // frame 1. Without it there is nothing to wait for, so both happen in frame 0.
        EXPECT_EQ(target.entries[1].frame, canDraw ? 1 : 0) << "the frame between is the one saved";
    }
}

TEST(InputScript, ChecksPassOrFailWithStatusThree) {
    // The text in why is searched for inside the failure message. An empty one is found in any
    // string, so for passing cases that check says nothing and the exit status decides.
    struct Case {
        const char* script;
        bool fails;
        const char* why;
    };
    const Case cases[] = {
        {"expect-store UserGoldNum 250\nquit\n", false, ""},
        {"expect-store UserGoldNum 0\nquit\n", true, "expected [0], found [250]"},
        {"expect-store Missing \"\"\n", false, ""},
        {"expect-log menu ready\n", false, ""},
        {"expect-log never said\n", true, "never said"},
        {"until-log menu ready 1\n", false, ""},
        {"until-log never said 0.5\n", true, "not logged within"},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        target.store["UserGoldNum"] = "250";
        // The log is filled before the run, so both expect-log and until-log are tested against
        // lines that are already there.
        target.log = {"logo", "menu ready"};
        hop::InputScriptRunner runner(parseOrFail(c.script), target);
        runFrames(runner, target, 1000);
        ASSERT_TRUE(runner.isFinished()) << c.script;
        EXPECT_EQ(runner.getExitStatus(), c.fails ? 3 : 0) << c.script;
        // A failed check asks to quit by itself, even in a script without the quit command. A
        // script that merely runs out is finished but requests nothing.
        EXPECT_EQ(runner.isQuitRequested(), c.fails || std::string(c.script).find("quit") != std::string::npos);
        EXPECT_NE(runner.getFailure().find(c.why), std::string::npos) << runner.getFailure();
    }
}

TEST(InputScript, UntilLogWaitsForALaterLineAndTimesOutOnSimulatedTime) {
    RecordingTarget target;
    hop::InputScriptRunner runner(parseOrFail("until-log won 2\nkey back\n"), target);
    // Sixty frames are one second, half of the limit. The loop is written out because runFrames
    // would go on until the limit had passed.
    for (target.frame = 0; target.frame < 60; ++target.frame) runner.advance(kFrame);
    EXPECT_FALSE(runner.isFinished()) << "still waiting after one second";
    target.log.push_back("level won");
    // A single advance both finds the new line and sends the back key, so a wait that is met costs
    // no extra frame before the next command.
    runner.advance(kFrame);
    ASSERT_TRUE(runner.isFinished());
    EXPECT_EQ(runner.getExitStatus(), 0);
    ASSERT_EQ(target.entries.size(), 1u);
    EXPECT_EQ(target.entries[0].what, "back");

    RecordingTarget silent;
    hop::InputScriptRunner timeout(parseOrFail("until-log won 2\n"), silent);
    int frames = 0;
    for (; frames < 1000 && !timeout.isFinished(); ++frames) timeout.advance(kFrame);
    EXPECT_EQ(timeout.getExitStatus(), 3);
    // Two seconds are 120 frames, plus the one in which the limit is found to have passed. The
    // tolerance of 1 covers rounding in the sum. Time comes from the steps passed to advance and
    // not from a clock, so the test does not really wait.
    EXPECT_NEAR(frames, 121, 1) << "two simulated seconds";
}

}  // namespace

namespace {

TEST(InputScriptKeys, KeyNamesAndHoldParseAndBadOnesNameTheLine) {
    auto commands = parseOrFail("key escape\nkey Enter\nkey w\nkey F11\nkey back\nhold 100 200 1.5\n");
    ASSERT_EQ(commands.size(), 6u);
    // Named keys share one kind and carry the name in lower case, while "back" keeps its own kind.
    // Code that handles keys has to cover both.
    EXPECT_EQ(commands[0].kind, Kind::Key);
    EXPECT_EQ(commands[0].text, "escape");
    EXPECT_EQ(commands[1].text, "enter");  // names are not case-sensitive
    EXPECT_EQ(commands[2].text, "w");
    EXPECT_EQ(commands[3].text, "f11");
    EXPECT_EQ(commands[4].kind, Kind::KeyBack);  // the back key keeps its own command
    EXPECT_EQ(commands[5].kind, Kind::Hold);
    EXPECT_EQ(commands[5].from, hop::Vec2(100, 200));
    EXPECT_FLOAT_EQ(commands[5].seconds, 1.5f);

    // The function keys f0 and f13 are refused, and so is f01 with its leading zero. A hold needs
    // a point and a time that is not negative.
    for (const char* line : {"key", "key a b", "key f13", "key f0", "key f01", "key ctrl", "key ?", "hold 1 2",
                             "hold 1 2 -1", "hold 1 2 three"}) {
        std::vector<hop::ScriptCommand> parsed;
        std::string error;
        EXPECT_FALSE(hop::parseInputScript(std::string("wait 0\n") + line + "\n", parsed, error)) << line;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << line << " -> " << error;
    }
}

TEST(InputScriptKeys, HoldStaysDownForItsTimeAtOnePlaceAndKeysTakeNoFrame) {
    RecordingTarget target;
    // The key and tap commands after the hold show which commands use up frames: a key takes none,
    // so the release, both keys and the new touch all fall in frame 30, and only the tap's release
    // waits for frame 31.
    hop::InputScriptRunner runner(parseOrFail("hold 10 20 0.5\nkey space\nkey left\ntap 1 1\n"), target);
    runFrames(runner, target, 1000);
    ASSERT_TRUE(runner.isFinished());
    // Down in frame 0, up 30 frames (0.5 s) later at the same point; both keys in that frame.
    std::vector<std::pair<int, std::string>> expected = {
        {0, "began"}, {30, "ended"}, {30, "key space"}, {30, "key left"}, {30, "began"}, {31, "ended"}};
    // The count also proves that a hold sends no moves while it is down, as each one would add an
    // entry.
    ASSERT_EQ(target.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(target.entries[i].frame, expected[i].first) << i;
        EXPECT_EQ(target.entries[i].what, expected[i].second) << i;
    }
    EXPECT_EQ(target.entries[1].point, hop::Vec2(10, 20));
}

}  // namespace
