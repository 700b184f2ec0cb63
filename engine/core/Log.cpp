// Engine log: printf-style lines to stderr, an optional file, and a capture hook for tests.
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace hop {
namespace {

struct LogState {
    std::vector<std::pair<int, LogSink>> sinks;
    int nextId = 1;
    FILE* file = nullptr;
    bool toStderr = true;
};

LogState& state() {
    static LogState s;
    return s;
}

void emit(std::string line) {
    while (!line.empty() && line.back() == '\n') line.pop_back();
    LogState& s = state();
    if (s.toStderr) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        std::fflush(s.file);
    }
    // A sink may remove itself (or others) while it runs: iterate over a copy.
    auto sinks = s.sinks;
    for (auto& entry : sinks) entry.second(line);
}

}  // namespace

void log(const char* format, ...) {
    char small[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    std::string line;
    if (needed < 0) {
        line = format;
    } else if (static_cast<size_t>(needed) < sizeof(small)) {
        line.assign(small, static_cast<size_t>(needed));
    } else {
        line.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(static_cast<size_t>(needed));
    }
    va_end(copy);
    emit(std::move(line));
}

int addLogSink(LogSink sink) {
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
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void setLogToStderr(bool enabled) { state().toStderr = enabled; }

void reportAssert(const char* message, const char* file, const char* function, int line) {
    log("Assert failed: %s", message ? message : "");
    log("Error: %s, %s, line %d", file, function, line);
}

}  // namespace hop
