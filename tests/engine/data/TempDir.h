// A fresh directory under the build tree for one test, removed when the test ends.
#pragma once

#include <unistd.h>  // the process id keeps parallel test processes apart

#include <filesystem>
#include <fstream>
#include <string>

namespace hop {

class TempDir {
public:
    explicit TempDir(const std::string& name)
        : m_path(std::string(HOP_BINARY_DIR) + "/test-output/tmp/data/" + name + "-" + std::to_string(getpid())) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    /// Writes a file (creating its folders) and returns its full path.
    std::string write(const std::string& relative, const std::string& bytes) const {
        std::string full = m_path + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

private:
    std::string m_path;
};

}  // namespace hop
