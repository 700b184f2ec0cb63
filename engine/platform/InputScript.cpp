// Scripted input for tests and demos: a line-based script of taps, swipes, keys and checks.
#include "engine/platform/InputScript.h"

#include "engine/core/Log.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace hop {
namespace {

// Turns script text into a list of commands, then plays the list against a ScriptTarget over many
// frames. Each line is cut into words and checked into a ScriptCommand, and the first bad line
// drops everything parsed before it. The runner keeps its place in m_next, while m_started and
// m_elapsed describe the current command alone and are reset between commands. Commands that
// finish at once can share a frame; one that needs time hands control back until the next advance.
// A quit or a failure sets m_finished, after which advance does nothing.
constexpr float kDefaultSwipeSeconds = 0.15f;
constexpr float kDefaultUntilLogSeconds = 30.0f;
// Summed float steps can land a hair short of the wanted time. Thirty steps of 1/60 s should end a
// 0.5 s wait; this slack keeps rounding from costing a 31st frame.
constexpr float kTimeEpsilon = 1e-4f;

// Splits a line into words; a word in double quotes may hold spaces (\" and \\ escape).
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // Trailing blanks, including the '\r' of a CRLF line end, lead here and add no empty word.
        if (i >= line.size()) break;
        std::string word;
        // A quote opens a quoted word only at the start of a word; inside an unquoted word it is
        // an ordinary character.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // The character after a backslash is taken as it is, so \" does not close the
                // word. A backslash that ends the line has nothing to escape and is kept, and the
                // quote is then reported as unterminated.
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        // A pair of quotes with nothing between them still adds a word, an empty one, so an empty
        // argument can be written.
        words.push_back(word);
    }
    return true;
}

// Three results, because callers treat them differently: a numeric argument refuses both bad kinds
// with different messages, while until-log takes NotANumber as a sign that the last word belongs
// to its text.
enum class Number { Finite, NotANumber, NotFinite };

// "nan", "inf" and numbers past float's range read as numbers to strtof; a wait or a limit of
// them never ends, so they are told apart from plain words and refused.
Number readNumber(const std::string& text, float& out) {
    if (text.empty()) return Number::NotANumber;
    char* end = nullptr;
    // strtof reports a range error only by setting errno, so an old value must be cleared first.
    errno = 0;
    out = std::strtof(text.c_str(), &end);
    // The whole word has to be consumed: "5s" stops at the 's' and is not a number.
    if (end == text.c_str() || *end != '\0') return Number::NotANumber;
    return errno == 0 && std::isfinite(out) ? Number::Finite : Number::NotFinite;
}

// Joins words[first..] with single spaces: unquoted free text keeps its words.
std::string joinFrom(const std::vector<std::string>& words, size_t first, size_t last) {
    // The range is half open, so first == last gives an empty string.
    std::string text;
    for (size_t i = first; i < last; ++i) {
        if (i > first) text += ' ';
        text += words[i];
    }
    return text;
}

std::string lowerCase(std::string text) {
    // tolower is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Checks one line's words against its verb and fills the command. `words` must not be empty, since
// words[0] is read at once. On false, `error` holds the reason without the line number, which
// parseInputScript adds.
bool parseLine(const std::vector<std::string>& words, ScriptCommand& command, std::string& error) {
    using Kind = ScriptCommand::Kind;
    const std::string& verb = words[0];
    const size_t argc = words.size() - 1;
    // Reads the first `count` arguments into `out`. The argument count must be checked first, as
    // the needs() calls before it do: that keeps words[1 + i] in range and the writes within the
    // five slots of n.
    auto numbers = [&](size_t count, float* out) {
        for (size_t i = 0; i < count; ++i) {
            Number read = readNumber(words[1 + i], out[i]);
            if (read != Number::Finite) {
                error = std::string(read == Number::NotFinite ? "not a finite number: [" : "not a number: [") +
                        words[1 + i] + "]";
                return false;
            }
        }
        return true;
    };
    // Passes `ok` through and sets the usage error when it is false, so needs(false, ...) serves
    // as "report and fail" for values that are finite but out of range.
    auto needs = [&](bool ok, const char* usage) {
        if (!ok) error = std::string("usage: ") + usage;
        return ok;
    };
    float n[5] = {0, 0, 0, 0, 0};
    if (verb == "wait") {
        if (!needs(argc == 1, "wait SECONDS") || !numbers(1, n)) return false;
        if (n[0] < 0) return needs(false, "wait SECONDS (not negative)");
        command.kind = Kind::Wait;
        command.seconds = n[0];
    } else if (verb == "tap") {
        if (!needs(argc == 2, "tap X Y") || !numbers(2, n)) return false;
        command.kind = Kind::Tap;
        command.from = Vec2(n[0], n[1]);
    } else if (verb == "swipe") {
        if (!needs(argc == 4 || argc == 5, "swipe X1 Y1 X2 Y2 [SECONDS]") || !numbers(argc, n)) return false;
        command.kind = Kind::Swipe;
        command.from = Vec2(n[0], n[1]);
        command.to = Vec2(n[2], n[3]);
        command.seconds = argc == 5 ? n[4] : kDefaultSwipeSeconds;
        if (command.seconds < 0) return needs(false, "swipe X1 Y1 X2 Y2 [SECONDS] (not negative)");
    } else if (verb == "hold") {
        if (!needs(argc == 3, "hold X Y SECONDS") || !numbers(3, n)) return false;
        if (n[2] < 0) return needs(false, "hold X Y SECONDS (not negative)");
        command.kind = Kind::Hold;
        command.from = Vec2(n[0], n[1]);
        command.seconds = n[2];
    } else if (verb == "key") {
        if (!needs(argc == 1, "key NAME")) return false;
        const std::string name = lowerCase(words[1]);
        if (!isScriptKeyName(name)) {
            error = "no key [" + words[1] + "] (back, escape, enter, space, up, down, left, right, a-z, 0-9, f1-f12)";
            return false;
        }
        // "back" gets its own kind because the target takes it through scriptBackKey rather than
        // scriptKey.
        command.kind = name == "back" ? Kind::KeyBack : Kind::Key;
        command.text = name;
    } else if (verb == "background" || verb == "foreground" || verb == "quit") {
        if (!needs(argc == 0, verb.c_str())) return false;
        command.kind = verb == "background" ? Kind::Background
                     : verb == "foreground" ? Kind::Foreground
                                            : Kind::Quit;
    } else if (verb == "screenshot") {
        if (!needs(argc == 1, "screenshot NAME")) return false;
        const std::string& name = words[1];
        // The name becomes a file under the screenshot directory: no way out of it.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
            name == "..") {
            error = "screenshot NAME must be a plain file name: [" + name + "]";
            return false;
        }
        command.kind = Kind::Screenshot;
        command.text = name;
    } else if (verb == "until-log") {
        if (!needs(argc >= 1, "until-log TEXT [SECONDS]")) return false;
        command.kind = Kind::UntilLog;
        command.seconds = kDefaultUntilLogSeconds;
        size_t last = words.size();
        float limit = 0;
        // The last word can be a time limit only when another word is left to be the text, so
        // "until-log 5" waits for the text "5".
        Number read = argc >= 2 ? readNumber(words.back(), limit) : Number::NotANumber;
        if (read == Number::NotFinite) {
            error = "not a finite number: [" + words.back() + "] (quote a TEXT that ends in it)";
            return false;
        }
        // With "until-log level 3 loaded 8", the last word sets an 8 s limit and is dropped,
        // leaving the text "level 3 loaded".
        if (read == Number::Finite) {
            command.seconds = limit;
            --last;
        }
        // Unquoted words are rejoined with one space each, so a text with a run of spaces has to
        // be quoted to match.
        command.text = joinFrom(words, 1, last);
    } else if (verb == "expect-store") {
        if (!needs(argc >= 1, "expect-store KEY VALUE")) return false;
        command.kind = Kind::ExpectStore;
        command.text = words[1];
        // With no VALUE the range is empty and the command expects an empty string, which a
        // missing key also gives.
        command.value = joinFrom(words, 2, words.size());
    } else if (verb == "expect-log") {
        if (!needs(argc >= 1, "expect-log TEXT")) return false;
        command.kind = Kind::ExpectLog;
        command.text = joinFrom(words, 1, words.size());
    } else {
        error = "unknown command [" + verb + "]";
        return false;
    }
    return true;
}

}  // namespace

bool isScriptKeyName(const std::string& name) {
    static const char* const kNamed[] = {"back", "escape", "backspace", "enter", "space", "tab",
                                         "up",   "down",   "left",      "right"};
    for (const char* known : kNamed) {
        if (name == known) return true;
    }
    // A single character must be a lower-case letter or a digit. parseLine lowers the name before
    // asking, so "key A" passes there, while "A" given here directly does not.
    if (name.size() == 1) return std::isalnum(static_cast<unsigned char>(name[0])) && !std::isupper(static_cast<unsigned char>(name[0]));
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        const int number = std::atoi(name.c_str() + 1);
        // atoi ignores what follows the digits, so the number is written back and compared: "f1x"
        // reads as 1, but "1" differs from "1x". The test for '0' refuses "f05", and the range
        // refuses "f13".
        return std::isdigit(static_cast<unsigned char>(name[1])) && name[1] != '0' && number >= 1 && number <= 12 &&
               std::to_string(number) == name.substr(1);
    }
    return false;
}

bool parseInputScript(const std::string& source, std::vector<ScriptCommand>& commands, std::string& error) {
    commands.clear();
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is not a command.
    const bool bom = source.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream input(bom ? source.substr(3) : source);
    std::string line;
    int number = 0;
    while (std::getline(input, line)) {
        // Skipped lines count too, so the number in an error matches what an editor shows.
        ++number;
        size_t start = line.find_first_not_of(" \t\r");
        // Skipping blank lines here also guarantees parseLine at least one word. A '#' starts a
        // comment only as the first non-blank character; later in a line it is part of a word.
        if (start == std::string::npos || line[start] == '#') continue;
        std::vector<std::string> words;
        std::string why;
        ScriptCommand command;
        command.line = number;
        if (!splitWords(line, words, why) || !parseLine(words, command, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            // A failed parse leaves no commands, so half a script cannot be run by mistake.
            commands.clear();
            return false;
        }
        commands.push_back(command);
    }
    return true;
}

InputScriptRunner::InputScriptRunner(std::vector<ScriptCommand> commands, ScriptTarget& target)
    : m_commands(std::move(commands)), m_target(target) {
    // An empty script is finished from the start, which keeps runCurrent from indexing an empty
    // list. It does not ask the application to quit.
    m_finished = m_commands.empty();
}

// Ends the script with a failure status and asks the application to quit. It does not unwind the
// caller: runCurrent still returns true, and advance then sees m_finished and stops.
void InputScriptRunner::fail(const ScriptCommand& command, const std::string& why) {
    m_failure = "script line " + std::to_string(command.line) + ": " + why;
    logError("%s", m_failure.c_str());
    m_exitStatus = kFailureStatus;
    m_quit = true;
    m_finished = true;
}

// Runs commands until one has to wait. Time left over when a command ends is not carried on: the
// next one starts in the same frame at zero elapsed time, so "wait 0" passes at once.
void InputScriptRunner::advance(float dt) {
    bool firstStep = true;
    while (!m_finished) {
        // Only the command already running when this frame began has lived through its dt.
        if (!runCurrent(firstStep && m_started ? dt : 0.0f)) return;
        firstStep = false;
        m_started = false;
        m_elapsed = 0.0f;
        // Quit and failure stop here, before m_next moves past the command that ended the script.
        if (m_finished) return;
        if (++m_next >= m_commands.size()) m_finished = true;
    }
}

bool InputScriptRunner::runCurrent(float dt) {
    using Kind = ScriptCommand::Kind;
    const ScriptCommand& command = m_commands[m_next];
    // Read before m_started is set: touch and screenshot commands act once on their first call and
    // finish on a later one.
    const bool starting = !m_started;
    m_started = true;
    m_elapsed += dt;
    switch (command.kind) {
    case Kind::Wait:
        return m_elapsed + kTimeEpsilon >= command.seconds;
    case Kind::Tap:
        // Down in one frame, up in the next, as a finger would.
        if (starting) {
            m_target.scriptTouchBegan(command.from);
            return false;
        }
        m_target.scriptTouchEnded(command.from);
        return true;
    case Kind::Swipe: {
        if (starting) {
            m_target.scriptTouchBegan(command.from);
            return false;
        }
        // The end is tested before any move, so the last event is a touch end exactly at `to`. A
        // swipe of zero seconds also ends here, on its second call.
        if (m_elapsed + kTimeEpsilon >= command.seconds) {
            m_target.scriptTouchEnded(command.to);
            return true;
        }
        // A fraction of the path by time: 0.05 s into a 0.15 s swipe, t is a third, so a swipe
        // from x 0 to x 90 moves to x 30.
        float t = command.seconds > 0 ? m_elapsed / command.seconds : 1.0f;
        m_target.scriptTouchMoved(command.from + (command.to - command.from) * t);
        return false;
    }
    case Kind::Hold:
        // Down at the start, still for the whole time, up at the same place: a long press.
        if (starting) {
            m_target.scriptTouchBegan(command.from);
            return false;
        }
        if (m_elapsed + kTimeEpsilon >= command.seconds) {
            m_target.scriptTouchEnded(command.from);
            return true;
        }
        return false;
    case Kind::KeyBack:
        m_target.scriptBackKey();
        return true;
    case Kind::Key:
        m_target.scriptKey(command.text);
        return true;
    case Kind::Background:
        m_target.scriptBackground();
        return true;
    case Kind::Foreground:
        m_target.scriptForeground();
        return true;
    case Kind::Screenshot:
        // The frame drawn between this call and the next is the one saved.
        if (starting) {
            if (!m_target.scriptScreenshot(command.text)) {
                log("script line %d: screenshot %s skipped: nothing is drawn without GL", command.line,
                    command.text.c_str());
                // Nothing will be drawn, so there is no frame to wait for; the script goes on and
                // this does not count as a failure.
                return true;
            }
            return false;
        }
        return true;
    case Kind::UntilLog:
        // Looked up before the time limit, so a text that appears in the very frame the limit runs
        // out still passes.
        if (m_target.scriptLogContains(command.text)) return true;
        if (m_elapsed > command.seconds) {
            fail(command, "until-log [" + command.text + "]: not logged within " +
                              std::to_string(command.seconds) + " s");
            return true;
        }
        return false;
    case Kind::ExpectStore: {
        std::string found = m_target.scriptReadStore(command.text);
        if (found != command.value) {
            fail(command, "expect-store " + command.text + ": expected [" + command.value + "], found [" +
                              found + "]");
        }
        return true;
    }
    case Kind::ExpectLog:
        if (!m_target.scriptLogContains(command.text)) {
            fail(command, "expect-log [" + command.text + "]: no such line in the log");
        }
        return true;
    case Kind::Quit:
        log("script line %d: quit", command.line);
        m_quit = true;
        // Commands after a quit never run, and the exit status stays 0.
        m_finished = true;
        return true;
    }
    return true;
}

}  // namespace hop
