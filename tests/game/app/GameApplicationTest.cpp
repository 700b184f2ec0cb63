// The first launch's reset against a process killed after any one of its writes, and the toast
// text of a store that was damaged or lives in memory.
#include "app/GameApplication.h"
#include "core/GameConstants.h"

#include "tests/game/core/GameTestSupport.h"

#include <csignal>
#include <fstream>

#include <sys/wait.h>

namespace {

class FirstLaunchKillTest : public gametest::GameTest {};

// Runs the launch's user data steps in a child process on the store at `path`, killed with SIGKILL
// right after its `killAfter`-th write. True when it was killed there; false when the steps ended
// with fewer writes.
bool launchKilledAfterWrite(const std::string& path, int killAfter) {
    pid_t pid = fork();
    if (pid == 0) {
        hop::setLogToStderr(false);
        hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
        store.open(path);
        int writes = 0;
        store.setWriteObserver([&](const std::string&) {
            if (++writes == killAfter) kill(getpid(), SIGKILL);
        });
        GameApplication::prepareUserData();
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(FirstLaunchKillTest, AKillAfterAnyWriteLeavesTheMarkerOnlyWithTheWholeReset) {
    const std::string path = (m_dir / "userdata.db").string();
    const char* const resetKeys[] = {KEY_MAX_REACH_DIFFICULT_LEVEL, KEY_LAST_REACH_DIFFICULT_LEVEL, KEY_USER_HEART_NUM,
                                     KEY_USER_GOLD_NUM};
    int killed = 0;
    for (int killAfter = 1; killAfter < 40; ++killAfter) {
        SCOPED_TRACE("killed after write " + std::to_string(killAfter));
        store().close();
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        const bool wasKilled = launchKilledAfterWrite(path, killAfter);
        store().open(path);
        if (store().getBool(GameApplication::kFirstLaunchKey, false)) {
            for (const char* key : resetKeys) EXPECT_EQ(store().getString(key), "0") << key << ": a marker without its reset";
        }
        // The next launch finishes what the killed one began.
        GameApplication::prepareUserData();
        for (const char* key : resetKeys) EXPECT_EQ(store().getString(key), "0") << key;
        EXPECT_TRUE(store().getBool(GameApplication::kFirstLaunchKey, false));
        EXPECT_EQ(store().getString(KEY_USER_DEFAULT_ROLE_ID), "role_girl1");
        if (!wasKilled) break;  // the launch ran through: every write has been a kill point
        ++killed;
    }
    EXPECT_GE(killed, 9) << "the defaults, the four resets and the marker were each a kill point";
}

TEST_F(FirstLaunchKillTest, TheStoreNoticeSaysWhatHappenedInTheDeviceLanguage) {
    const std::string damaged = (m_dir / "damaged.db").string();
    std::ofstream(damaged, std::ios::binary) << std::string(4096, '\x7f');
    struct Case {
        std::string path;
        hop::KeyValueStore::OpenOutcome outcome;
        const char* english;
        const char* chinese;
    } cases[] = {
        {(m_dir / "fine.db").string(), hop::KeyValueStore::OpenOutcome::Opened, "", ""},
        {damaged, hop::KeyValueStore::OpenOutcome::Recovered, "was damaged", "存档已损坏"},
        {(m_dir / "no" / "folder" / "userdata.db").string(), hop::KeyValueStore::OpenOutcome::MemoryOnly,
         "cannot be saved", "无法保存进度"},
    };
    for (const Case& c : cases) {
        store().open(c.path);
        ASSERT_EQ(store().getOpenOutcome(), c.outcome) << c.path;
        hop::setLanguageOverride(hop::Language::English);
        const std::string english = GameApplication::getStoreNotice();
        hop::setLanguageOverride(hop::Language::Chinese);
        const std::string chinese = GameApplication::getStoreNotice();
        if (*c.english == '\0') {
            EXPECT_EQ(english, "");
            EXPECT_EQ(chinese, "");
        } else {
            EXPECT_NE(english.find(c.english), std::string::npos) << english;
            EXPECT_NE(chinese.find(c.chinese), std::string::npos) << chinese;
        }
    }
}

}  // namespace
