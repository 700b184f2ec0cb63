// Scripted input for tests and demos: a line-based script of taps, swipes, keys and checks.
#pragma once

#include "engine/core/Types.h"

#include <string>
#include <vector>

namespace hop {

/// One parsed script line.
struct ScriptCommand {
    enum class Kind {
        Wait,         ///< wait SECONDS
        Tap,          ///< tap X Y
        Swipe,        ///< swipe X1 Y1 X2 Y2 [SECONDS]
        Hold,         ///< hold X Y SECONDS
        KeyBack,      ///< key back
        Key,          ///< key NAME (any other key: escape, enter, space, arrows, letters, f11)
        Background,   ///< background
        Foreground,   ///< foreground
        Screenshot,   ///< screenshot NAME
        UntilLog,     ///< until-log TEXT [SECONDS]
        ExpectStore,  ///< expect-store KEY VALUE
        ExpectLog,    ///< expect-log TEXT
        Quit,         ///< quit
    };
    Kind kind = Kind::Wait;
    Vec2 from{0.0f, 0.0f};   ///< tap point, swipe start (design coordinates, origin bottom-left)
    Vec2 to{0.0f, 0.0f};     ///< swipe end
    float seconds = 0.0f;    ///< wait length, swipe length, until-log time limit
    std::string text;        ///< screenshot name, log text, store key, key name (lower case)
    std::string value;       ///< expected store value
    int line = 0;            ///< 1-based line in the script file
};

/// The largest script file read: a longer one (or a device such as /dev/zero) is refused.
constexpr size_t kMaxInputScriptBytes = size_t(1) << 20;

/// Parses a script; returns false and names the line and the fault in `error` on the first bad line.
/// Blank lines and lines starting with '#' are skipped, and so is a leading UTF-8 byte-order mark.
/// Text arguments may be quoted ("..."). Numbers must be finite ("nan", "inf", 1e99 are refused).
bool parseInputScript(const std::string& source, std::vector<ScriptCommand>& commands, std::string& error);

/// Whether `key NAME` knows the name: back, escape, backspace, enter, space, tab, up, down, left,
/// right, a to z, 0 to 9, f1 to f12 (lower case).
bool isScriptKeyName(const std::string& name);

/// What a running script acts on; the application implements it, tests may fake it.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    /// Touch phases in design coordinates (origin bottom-left).
    virtual void scriptTouchBegan(Vec2 point) = 0;
    virtual void scriptTouchMoved(Vec2 point) = 0;
    virtual void scriptTouchEnded(Vec2 point) = 0;
    virtual void scriptBackKey() = 0;
    /// Presses and releases a key by its script name (isScriptKeyName).
    virtual void scriptKey(const std::string& name) = 0;
    virtual void scriptBackground() = 0;
    virtual void scriptForeground() = 0;
    /// Saves the frame drawn after this call as NAME.png; returns false when nothing can be drawn.
    virtual bool scriptScreenshot(const std::string& name) = 0;
    /// Whether a line of the log since start contains the text.
    virtual bool scriptLogContains(const std::string& text) = 0;
    /// The stored text of a key (empty when missing).
    virtual std::string scriptReadStore(const std::string& key) = 0;
};

/// Runs parsed commands frame by frame against a target.
class InputScriptRunner {
public:
    /// Exit status after a failed expectation or an until-log that timed out.
    static constexpr int kFailureStatus = 3;

    InputScriptRunner(std::vector<ScriptCommand> commands, ScriptTarget& target);

    /// Runs the commands due in this frame, `dt` seconds after the previous call (the first call
    /// gets the first frame's dt); stops at the first command that has to wait.
    void advance(float dt);
    /// Whether every command ran (or a quit or failure ended the script).
    bool isFinished() const { return m_finished; }
    /// Whether a quit or a failure asked the application to end.
    bool isQuitRequested() const { return m_quit; }
    /// 0 after quit or the end of the script; kFailureStatus after a failure.
    int getExitStatus() const { return m_exitStatus; }
    /// Why the script failed (empty when it did not).
    const std::string& getFailure() const { return m_failure; }

private:
    void fail(const ScriptCommand& command, const std::string& why);
    // Starts or continues the current command; returns true when it is done.
    bool runCurrent(float dt);

    std::vector<ScriptCommand> m_commands;
    ScriptTarget& m_target;
    size_t m_next = 0;
    bool m_started = false;   // the current command has begun (multi-frame commands)
    float m_elapsed = 0.0f;   // time spent in the current command
    bool m_finished = false;
    bool m_quit = false;
    int m_exitStatus = 0;
    std::string m_failure;
};

}  // namespace hop
