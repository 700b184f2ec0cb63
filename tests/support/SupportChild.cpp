// What the support's tests run in a process of their own: a test that passes and one that fails,
// each having written into its scratch folder and logged a line.
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(Child, PassesAfterWriting) {
    hop::test::ScratchFolder scratch;
    hop::test::LogCapture log;
    scratch.write("evidence.txt", "what the test wrote");
    hop::test::ScratchFolder named("named");
    named.write("more.txt", "and more");
    hop::logWarning("a line of a passing test");
}

TEST(Child, FailsAfterWriting) {
    hop::test::ScratchFolder scratch;
    hop::test::LogCapture log;
    scratch.write("evidence.txt", "what the failure left");
    hop::logWarning("a line the failure shows");
    ADD_FAILURE() << "failing on purpose";
}

}  // namespace
