// Engine log: printf-style lines with a level to stderr, an optional file, and a capture hook for tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace hop {

/// How much a line matters. Every line reaches the sinks and the log file; stderr shows the
/// lines at or above its threshold (setStderrLevel).
enum class LogLevel { Info, Warning, Error };

/// Writes one formatted information line to the log (a newline is added when missing).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes a line about something that went wrong and was worked around (a missing or broken
/// file, a refused value): the log text is the same as log() would write, only its level differs.
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes a line about a fault the program cannot work around (a failed assertion, a failed start).
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Receives every logged line (without its trailing newline); tests and the script runner use it.
using LogSink = std::function<void(const std::string& line)>;

/// Receives every logged line with its level (the tests' log capture tells warnings from the rest).
using LevelLogSink = std::function<void(LogLevel level, const std::string& line)>;

/// Adds a sink and returns its id; sinks of both kinds run in the order they were added.
int addLogSink(LogSink sink);
/// Adds a sink that is also told each line's level; returns its id, removed by removeLogSink.
int addLevelLogSink(LevelLogSink sink);
/// Removes a sink by id; an unknown id does nothing.
void removeLogSink(int id);
/// Also appends every line to this file (empty path: stop); returns false when it cannot be opened.
bool setLogFile(const std::string& path);
/// Also appends every line to this file, first moving a file grown past `maxBytes` aside to
/// "<path>.1" (and an older "<path>.1" to "<path>.2", which is dropped next time). Empty path:
/// stop. Returns false when it cannot be opened. Independent of setLogFile: both may be on.
bool setRotatingLogFile(const std::string& path, size_t maxBytes);
/// Silences stderr (sinks and the log file still receive lines); tests of noisy paths use it.
void setLogToStderr(bool enabled);
/// Whether lines reach stderr at all (true unless setLogToStderr(false)).
bool getLogToStderr();
/// The lowest level stderr shows (Info by default: every line).
void setStderrLevel(LogLevel minimum);
LogLevel getStderrLevel();

/// Reports a programming error: "Assert failed: <message>" and a line with file, function and line.
void reportAssert(const char* message, const char* file, const char* function, int line);

}  // namespace hop

/// Debug assertion that only logs; execution goes on.
#define HOP_ASSERT(cond, msg)                                            \
    do {                                                                 \
        if (!(cond)) ::hop::reportAssert((msg), __FILE__, __func__, __LINE__); \
    } while (0)
