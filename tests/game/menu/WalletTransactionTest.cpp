// The shop's purchase as a transaction: two games on one store both buying hearts pay for every
// heart, and hearts at the int limit stay there when one more is bought.
#include "tests/game/menu/MenuTestSupport.h"

#include <climits>

#include <sys/wait.h>

namespace {

class WalletTransactionTest : public menutest::MenuTest {
protected:
    ShopPopUpUI* openShop() {
        startMenu();
        mainUI()->onShop();
        stepSeconds(0.6f);
        return shop();
    }
};

TEST_F(WalletTransactionTest, TwoGamesBuyingHeartsOnOneStorePayForEach) {
    ShopPopUpUI* popup = openShop();
    ASSERT_NE(popup, nullptr);
    const std::string path = (m_dir / "userdata.db").string();
    constexpr int kEach = 150;
    store().setString(KEY_USER_GOLD_NUM, std::to_string(100 * kEach * 2));
    store().setString(KEY_USER_HEART_NUM, "0");
    store().close();
    // Each child is a game of its own on the same file (the folder lock is the application's,
    // not the store's, so the store alone must hold).
    pid_t games[2];
    for (pid_t& game : games) {
        game = fork();
        if (game == 0) {
            hop::setLogToStderr(false);
            store().open(path);
            for (int i = 0; i < kEach; ++i) popup->onProductHeart(nullptr, 1, 100);
            _exit(0);
        }
    }
    for (pid_t game : games) {
        int status = -1;
        ASSERT_EQ(waitpid(game, &status, 0), game);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    store().open(path);
    EXPECT_EQ(storedInt(KEY_USER_HEART_NUM), 2 * kEach);
    EXPECT_EQ(storedInt(KEY_USER_GOLD_NUM), 0) << "every heart was paid for";
}

TEST_F(WalletTransactionTest, HeartsAtTheLimitStayThereAndTheGoldIsStillTaken) {
    ShopPopUpUI* popup = openShop();
    ASSERT_NE(popup, nullptr);
    store().setString(KEY_USER_HEART_NUM, "2147483647");
    store().setString(KEY_USER_GOLD_NUM, "1000");
    popup->onProductHeart(nullptr, 5, 300);
    EXPECT_EQ(store().getString(KEY_USER_HEART_NUM), "2147483647");
    EXPECT_EQ(store().getString(KEY_USER_GOLD_NUM), "700");
}

}  // namespace
