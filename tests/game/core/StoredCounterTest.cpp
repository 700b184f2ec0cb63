// Stored counters: adds that hold at the int limits, spends that never go below zero, and
// read-modify-writes that two processes on one store cannot interleave.
#include "core/StoredCounter.h"

#include "tests/game/core/GameTestSupport.h"

#include <climits>

#include <sys/wait.h>

namespace {

class StoredCounterTest : public gametest::GameTest {};

TEST(StoredCounterArithmetic, SaturatesAtBothEndsOfTheIntRange) {
    struct Case {
        int a, b, sum;
    } cases[] = {
        {1, 2, 3},           {INT_MAX, 1, INT_MAX},     {INT_MAX - 5, 10, INT_MAX}, {INT_MIN, -1, INT_MIN},
        {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, INT_MIN, -1},     {0, -7, -7},
    };
    for (const Case& c : cases) EXPECT_EQ(StoredCounter::saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST_F(StoredCounterTest, AddsHoldAtTheLimitAndSpendsNeedTheWholePrice) {
    store().setString("UserHeartNum", "2147483647");
    EXPECT_EQ(StoredCounter::add("UserHeartNum", 1), INT_MAX);
    EXPECT_EQ(store().getString("UserHeartNum"), "2147483647");
    store().setString("UserGoldNum", "99999999999999");  // more digits than an int: read clamped
    EXPECT_EQ(StoredCounter::add("UserGoldNum", 5), INT_MAX);
    store().setString("UserGoldNum", "150");
    EXPECT_FALSE(StoredCounter::spend("UserGoldNum", 200));
    EXPECT_EQ(store().getString("UserGoldNum"), "150") << "nothing written when short";
    EXPECT_TRUE(StoredCounter::spend("UserGoldNum", 150));
    EXPECT_EQ(store().getString("UserGoldNum"), "0");
    store().deleteKey("UserMazeLevel");
    EXPECT_EQ(StoredCounter::add("UserMazeLevel", 1), 1) << "a missing counter counts from 0";
}

// Two processes on one store file, each buying a heart for 100 gold many times: every heart is
// paid for, and the gold runs out exactly.
TEST_F(StoredCounterTest, TwoProcessesBuyingTogetherPayForEveryHeart) {
    const std::string path = (m_dir / "userdata.db").string();
    constexpr int kBuyersEach = 150;
    store().setString("UserGoldNum", std::to_string(100 * kBuyersEach * 2 - 50));  // one heart short
    store().setString("UserHeartNum", "0");
    store().close();
    pid_t buyers[2];
    for (pid_t& buyer : buyers) {
        buyer = fork();
        if (buyer == 0) {
            hop::setLogToStderr(false);
            store().open(path);
            for (int i = 0; i < kBuyersEach; ++i) {
                hop::KeyValueStore::WriteGroup purchase(store());
                if (StoredCounter::spend("UserGoldNum", 100)) StoredCounter::add("UserHeartNum", 1);
            }
            _exit(0);
        }
    }
    for (pid_t buyer : buyers) {
        int status = -1;
        ASSERT_EQ(waitpid(buyer, &status, 0), buyer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    store().open(path);
    EXPECT_EQ(store().getString("UserHeartNum"), std::to_string(kBuyersEach * 2 - 1));
    EXPECT_EQ(store().getString("UserGoldNum"), "50");
}

}  // namespace
