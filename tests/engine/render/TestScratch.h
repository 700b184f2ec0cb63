// A scratch folder per test: CTest runs every test in a process of its own, in parallel, so tests
// that write files must not share a folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace hop::test {

/// build/test-output/<group>/<suite>.<test>/, created; ends with '/'.
inline std::string scratchDir(const std::string& group) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    std::string dir = std::string(HOP_BINARY_DIR) + "/test-output/" + group + "/" + name + "/";
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace hop::test
