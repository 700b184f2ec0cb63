// Engine log: printf-style lines to stderr, an optional file, and a capture hook for tests.
#pragma once

#include <functional>
#include <string>

namespace hop {

/// Writes one formatted line to the log (a newline is added when missing).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Receives every logged line (without its trailing newline); tests and the script runner use it.
using LogSink = std::function<void(const std::string& line)>;

/// Adds a sink and returns its id; sinks run in the order they were added.
int addLogSink(LogSink sink);
/// Removes a sink by id; an unknown id does nothing.
void removeLogSink(int id);
/// Also appends every line to this file (empty path: stop); returns false when it cannot be opened.
bool setLogFile(const std::string& path);
/// Silences stderr (sinks and the log file still receive lines); tests of noisy paths use it.
void setLogToStderr(bool enabled);

/// Reports a programming error: "Assert failed: <message>" and a line with file, function and line.
void reportAssert(const char* message, const char* file, const char* function, int line);

}  // namespace hop

/// Debug assertion that only logs; execution goes on.
#define HOP_ASSERT(cond, msg)                                            \
    do {                                                                 \
        if (!(cond)) ::hop::reportAssert((msg), __FILE__, __func__, __LINE__); \
    } while (0)
