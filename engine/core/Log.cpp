// Engine log: printf-style lines with a level to stderr, an optional file, and a capture hook for tests.
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace hop {
namespace {

// One instance holds the settings that every function here reads or changes. The two files are
// independent of each other, and a null handle means that output is off.
struct LogState {
    std::vector<std::pair<int, LevelLogSink>> sinks;
    int nextId = 1;
    FILE* file = nullptr;
    FILE* rotating = nullptr;
    bool toStderr = true;
    LogLevel stderrLevel = LogLevel::Info;
};

// Built on the first call, so a line logged while other static objects are still being constructed
// finds it ready.
LogState& state() {
    static LogState s;
    return s;
}

// The level filters stderr only; both files and the sinks get the line whatever its level.
void emit(LogLevel level, std::string line) {
    while (!line.empty() && line.back() == '\n') line.pop_back();
    LogState& s = state();
    if (s.toStderr && level >= s.stderrLevel) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    for (FILE* file : {s.file, s.rotating}) {
        if (!file) continue;
        std::fprintf(file, "%s\n", line.c_str());
        // Flushed after each line, so the lines already written are not lost in the stdio buffer
        // if the process crashes.
        std::fflush(file);
    }
    // A sink may remove itself (or others) while it runs: iterate over a copy.
    auto sinks = s.sinks;
    // Because of the copy, a sink removed during this loop still gets the current line, and one
    // added gets its first line with the next emit.
    for (auto& entry : sinks) entry.second(level, line);
}

std::string format(const char* format, va_list args) {
    char small[1024];
    va_list copy;
    // The first vsnprintf uses up `args`, so a second pass needs its own copy, taken beforehand.
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof(small), format, args);
    std::string line;
    // A negative result is a formatting error: the raw format string is logged instead of losing
    // the line.
    if (needed < 0) {
        line = format;
    } else if (static_cast<size_t>(needed) < sizeof(small)) {
        line.assign(small, static_cast<size_t>(needed));
    } else {
        // Room for the terminator vsnprintf writes: 1023 characters still fit `small`, while 1024
        // take a resize to 1025, cut back to 1024 afterwards.
        line.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(static_cast<size_t>(needed));
    }
    va_end(copy);
    return line;
}

void closeFile(FILE*& file) {
    if (file) std::fclose(file);
    file = nullptr;
}

}  // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    emit(LogLevel::Info, std::move(line));
}

void logWarning(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    emit(LogLevel::Warning, std::move(line));
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    emit(LogLevel::Error, std::move(line));
}

int addLogSink(LogSink sink) {
    // Wrapped to drop the level, so both kinds share one list and one id sequence.
    return addLevelLogSink([sink = std::move(sink)](LogLevel, const std::string& line) { sink(line); });
}

int addLevelLogSink(LevelLogSink sink) {
    LogState& s = state();
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    auto& sinks = state().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->first == id) {
            sinks.erase(it);
            return;
        }
    }
}

bool setLogFile(const std::string& path) {
    LogState& s = state();
    // Closed before the new path is tried, so a failed open leaves this output off.
    closeFile(s.file);
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

bool setRotatingLogFile(const std::string& path, size_t maxBytes) {
    LogState& s = state();
    closeFile(s.rotating);
    if (path.empty()) return true;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A missing file sets `ec` and skips the move. The size is checked only here, so the file may
    // outgrow `maxBytes` while open.
    if (!ec && size > maxBytes) {
        // Two generations are kept: the one before this run and the one before that.
        const std::string older = path + ".1";
        // The older file moves first, or the next rename would replace it. A failure here, such as
        // no ".1" yet, does not stop that rename.
        std::filesystem::rename(older, path + ".2", ec);
        std::filesystem::rename(path, older, ec);
    }
    s.rotating = std::fopen(path.c_str(), "a");
    return s.rotating != nullptr;
}

void setLogToStderr(bool enabled) { state().toStderr = enabled; }

bool getLogToStderr() { return state().toStderr; }

void setStderrLevel(LogLevel minimum) { state().stderrLevel = minimum; }

LogLevel getStderrLevel() { return state().stderrLevel; }

void reportAssert(const char* message, const char* file, const char* function, int line) {
    logError("Assert failed: %s", message ? message : "");
    logError("Error: %s, %s, line %d", file, function, line);
}

}  // namespace hop
