// Collects log lines during a test and keeps them off stderr.
#pragma once

#include "engine/core/Log.h"

#include <string>
#include <vector>

namespace hop {

class LogCapture {
public:
    LogCapture() {
        setLogToStderr(false);
        m_id = addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() {
        removeLogSink(m_id);
        setLogToStderr(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// True when a captured line contains text.
    bool contains(const std::string& text) const {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    /// How many captured lines contain text.
    int count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string joined() const {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }

    std::vector<std::string> lines;

private:
    int m_id = 0;
};

}  // namespace hop
