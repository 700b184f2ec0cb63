// A folder of the running test's own under build/test-output: made fresh, removed when the test
// ends having passed, kept when it failed so that what the test wrote can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace hop::test {

namespace detail {

/// Removes the folders a test made once it has ended and passed (after its fixture is gone, so
/// nothing the test started still writes there). HOP_KEEP_TEST_OUTPUT keeps them all.
class ScratchCleaner : public ::testing::EmptyTestEventListener {
public:
    static ScratchCleaner& get() {
        // Google Test owns its listeners; this one is appended at the first folder of the run.
        static ScratchCleaner* cleaner = [] {
            auto* made = new ScratchCleaner();
            ::testing::UnitTest::GetInstance()->listeners().Append(made);
            return made;
        }();
        return *cleaner;
    }
    void add(const ::testing::TestInfo* test, const std::string& path) { m_folders.emplace_back(test, path); }

    void OnTestEnd(const ::testing::TestInfo& test) override {
        const bool keep = test.result()->Failed() || std::getenv("HOP_KEEP_TEST_OUTPUT");
        std::vector<std::pair<const ::testing::TestInfo*, std::string>> others;
        for (auto& folder : m_folders) {
            if (folder.first != &test) {
                others.push_back(std::move(folder));
            } else if (!keep) {
                std::error_code ignored;
                std::filesystem::remove_all(folder.second, ignored);
            }
        }
        m_folders = std::move(others);
    }

private:
    std::vector<std::pair<const ::testing::TestInfo*, std::string>> m_folders;
};

}  // namespace detail

class ScratchFolder {
public:
    /// Empties and makes build/test-output/<test binary>/<suite>/<test>[/<name>]; `name` tells
    /// apart several folders of one test. The folder outlives this object until the test ends.
    /// Make it inside a test (a fixture's member, SetUp or the body): CTest runs each test in a
    /// process of its own, side by side, so a folder shared by a suite would be emptied by one
    /// process under another's feet.
    explicit ScratchFolder(const std::string& name = std::string()) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::path dir = std::filesystem::path(HOP_TEST_OUTPUT_DIR) / HOP_TEST_BINARY;
        if (test) {
            dir /= std::filesystem::path(test->test_suite_name()) / test->name();
        } else {
            ADD_FAILURE() << "a scratch folder made outside a test";
            dir /= "outside-any-test";
        }
        if (!name.empty()) dir /= name;
        m_path = dir.lexically_normal().string();
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        if (test) detail::ScratchCleaner::get().add(test, m_path);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// The folder, without a trailing '/'.
    const std::string& path() const { return m_path; }
    /// The full path of `relative` inside the folder (nothing is made).
    std::string file(const std::string& relative) const { return m_path + "/" + relative; }
    /// Writes a file (making its folders) and returns its full path.
    std::string write(const std::string& relative, const std::string& bytes) const {
        const std::string full = file(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

private:
    std::string m_path;
};

}  // namespace hop::test
