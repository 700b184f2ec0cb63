// Collects the log lines (with their levels) while it lives and keeps them off stderr; a test that
// fails shows them.
#pragma once

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace hop::test {

class LogCapture {
public:
    /// Starts collecting every line and silences stderr.
    LogCapture() : m_wasOnStderr(getLogToStderr()) {
        setLogToStderr(false);
        m_id = addLevelLogSink([this](LogLevel level, const std::string& line) {
            m_lines.push_back(line);
            m_levels.push_back(level);
        });
    }
    /// Stops collecting and gives stderr back as it was; when the running test has failed, its
    /// captured lines go to stderr first.
    ~LogCapture() {
        removeLogSink(m_id);
        setLogToStderr(m_wasOnStderr);
        if (::testing::Test::HasFailure() && !m_lines.empty()) {
            std::fprintf(stderr, "-- the log while the test failed:\n%s-- end of the log\n", joined().c_str());
        }
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line collected so far, oldest first.
    const std::vector<std::string>& lines() const { return m_lines; }
    /// The lines collected at one level.
    std::vector<std::string> lines(LogLevel level) const {
        std::vector<std::string> picked;
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_levels[i] == level) picked.push_back(m_lines[i]);
        return picked;
    }
    /// True when a line contains text.
    bool contains(const std::string& text) const { return count(text) > 0; }
    /// How many lines contain text.
    int count(const std::string& text) const {
        return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
    /// How many lines are exactly `line`.
    int countEqual(const std::string& line) const {
        return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
    }
    /// Every line with a newline after it (for failure messages).
    std::string joined() const {
        std::string all;
        for (const std::string& line : m_lines) all += line + "\n";
        return all;
    }
    /// Forgets what was collected; collecting goes on.
    void clear() {
        m_lines.clear();
        m_levels.clear();
    }

private:
    std::vector<std::string> m_lines;
    std::vector<LogLevel> m_levels;
    bool m_wasOnStderr = true;
    int m_id = 0;
};

}  // namespace hop::test
