// One game per data folder: a second process is refused until the first one is gone.
#include "engine/data/DataFolderLock.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace hop {
namespace {

// A child process that takes the folder, says so through a pipe and holds it until killed.
pid_t holdInChild(const std::string& folder) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        std::string reason;
        char held = DataFolderLock::acquire(folder, reason) == DataFolderLock::Result::Held ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char answer = 0;
    bool ok = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
    if (!ok && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

TEST(DataFolderLockTest, ASecondProcessIsRefusedUntilTheFirstDies) {
    test::ScratchFolder dir;
    DataFolderLock::release();
    pid_t first = holdInChild(dir.path());
    ASSERT_GT(first, 0);
    std::string reason;
    EXPECT_EQ(DataFolderLock::acquire(dir.path(), reason), DataFolderLock::Result::InUse);
    EXPECT_EQ(reason, "in use by another process");
    EXPECT_EQ(DataFolderLock::getHeldFolder(), "");
    // A killed game lets go of the folder by dying: no stale lock to clear by hand.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    EXPECT_EQ(DataFolderLock::acquire(dir.path() + "/", reason), DataFolderLock::Result::Held);
    EXPECT_EQ(DataFolderLock::getHeldFolder(), dir.path());
    // Asked again (a second start in one process), the folder is still ours.
    EXPECT_EQ(DataFolderLock::acquire(dir.path(), reason), DataFolderLock::Result::Held);
    pid_t second = fork();
    if (second == 0) {
        // A fork shares our open lock file; a second game is a new process with its own.
        DataFolderLock::release();
        std::string childReason;
        _exit(DataFolderLock::acquire(dir.path(), childReason) == DataFolderLock::Result::InUse ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "our own hold refuses another process";
    DataFolderLock::release();
}

TEST(DataFolderLockTest, MovingToAnotherFolderLetsGoOfTheFirst) {
    test::ScratchFolder one("one");
    test::ScratchFolder other("other");
    std::string reason;
    ASSERT_EQ(DataFolderLock::acquire(one.path(), reason), DataFolderLock::Result::Held);
    ASSERT_EQ(DataFolderLock::acquire(other.path(), reason), DataFolderLock::Result::Held);
    pid_t child = holdInChild(one.path());
    EXPECT_GT(child, 0) << "the first folder was let go";
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(DataFolderLock::acquire(one.path() + "/missing/deeper", reason), DataFolderLock::Result::Unavailable);
    EXPECT_NE(reason.find("instance.lock"), std::string::npos) << reason;
    DataFolderLock::release();
}

}  // namespace
}  // namespace hop
