// The game launched headless: the store after a first and a later launch, the four table lines,
// background and foreground by screen, the logo scene handing over, the toast and the back key.
#include "ScenarioHarness.h"

#include "app/GameApplication.h"
#include "app/LogoScene.h"
#include "core/GameConstants.h"
#include "maze/LevelsManager.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/data/DataFolderLock.h"
#include "engine/data/KeyValueStore.h"
#include "engine/platform/HostBridge.h"
#include "engine/render/Texture2D.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene3d/ModelData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Index of the first log line equal to `line`, or -1.
int lineIndex(const std::vector<std::string>& lines, const std::string& line) {
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : int(it - lines.begin());
}

// Looks only at the first child of the running scene. A null result therefore means no scene, an
// empty scene or a first child of another type, and the tests read it as "the logo is not
// running".
LogoScene* runningLogo() {
    hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<LogoScene*>(scene->getChildren().front());
}

TEST(GameLaunch, FreshInstallationEndsWithTheResetTableAndLogsTheDefaultsBeforeIt) {
    GameApplication app;
    hop::ScenarioHarness harness(app, "launch-fresh");
    ASSERT_TRUE(harness.boot());
    // The store is read after the whole launch, so it shows what the reset left. The log further
    // down still shows the values from before it: gold is logged as 250 but stored as 0.
    EXPECT_EQ(harness.readStore(KEY_MAX_REACH_DIFFICULT_LEVEL), "0");
    EXPECT_EQ(harness.readStore(KEY_LAST_REACH_DIFFICULT_LEVEL), "0");
    EXPECT_EQ(harness.readStore(KEY_USER_HEART_NUM), "0");
    EXPECT_EQ(harness.readStore(KEY_USER_GOLD_NUM), "0");
    EXPECT_EQ(harness.readStore(KEY_USER_DEFAULT_ROLE_ID), "role_girl1");
    EXPECT_EQ(harness.readStore(KEY_USER_UUID), "yavdxlehhakvvbmwvty");
    EXPECT_EQ(harness.readStore(KEY_RAINBOW_VALUE), "100.0000000");
    EXPECT_EQ(harness.readStore(GameApplication::kFirstLaunchKey), "true");
    EXPECT_FALSE(hop::KeyValueStore::getInstance().hasKey(KEY_USER_MAZE_LEVEL));

    // The table lines come in order, with the defaults the reset then overwrites.
    const auto& lines = harness.getLogLines();
    // Whole lines are compared, so the text must match to the last character. The two level lines
    // end in a space because their values are still empty when the table is logged.
    int path = lineIndex(lines, "path:" + harness.getDataDir() + "/userdata.db");
    int max = lineIndex(lines, "MaxReachDifficultLevel : ");
    int last = lineIndex(lines, "LastReachDifficultLevel : ");
    int hearts = lineIndex(lines, "UserHeartNum : 4");
    int gold = lineIndex(lines, "UserGoldNum : 250");
    // A missing line gives -1, which would slip through the less-than check below, so the path
    // line must be found first. Once path is at least 0 and max lies after it, the fixed offsets
    // +1 to +3 pin the other three lines directly behind max.
    EXPECT_GE(path, 0);
    EXPECT_LT(path, max);
    EXPECT_EQ(last, max + 1);
    EXPECT_EQ(hearts, max + 2);
    EXPECT_EQ(gold, max + 3);
}

TEST(GameLaunch, SetValuesWinOverTheDefaultsAndTheFirstLaunchResetOnAFreshFolder) {
    GameApplication app;
    hop::ScenarioHarness harness(app, "launch-fresh-set");
    ASSERT_TRUE(harness.boot({"--set", "UserGoldNum=500", "--set", "UserHeartNum=9", "--set",
                              "MaxReachDifficultLevel=3", "--set", "UserDefaultRoleID=role_cat"}));
    EXPECT_EQ(harness.readStore(KEY_USER_GOLD_NUM), "500");
    EXPECT_EQ(harness.readStore(KEY_USER_HEART_NUM), "9");
    EXPECT_EQ(harness.readStore(KEY_MAX_REACH_DIFFICULT_LEVEL), "3");
    EXPECT_EQ(harness.readStore(KEY_USER_DEFAULT_ROLE_ID), "role_cat");
    EXPECT_EQ(harness.readStore(KEY_LAST_REACH_DIFFICULT_LEVEL), "0") << "what is not set is reset as usual";
    EXPECT_EQ(harness.readStore(GameApplication::kFirstLaunchKey), "true");
    // The launch steps ran first: their table shows the defaults, the set values come after it.
    const auto& lines = harness.getLogLines();
    const int table = lineIndex(lines, "UserGoldNum : 250");
    const int set = lineIndex(lines, "Application: --set UserGoldNum=500");
    // Without this check a missing table line (-1) would make the comparison below pass for a set
    // line at index 0.
    EXPECT_GE(table, 0);
    EXPECT_GT(set, table);
}

TEST(GameLaunch, LaterLaunchRefillsAMissingKeyAndKeepsTheRest) {
    GameApplication app;
    hop::ScenarioHarness harness(app, "launch-second");
    // The identifier is given a value of its own here, so the check after the relaunch can tell a
    // kept identifier from the one a fresh folder gets.
    ASSERT_TRUE(harness.boot({"--set", "USER_UUID=player-own-id"}));
    // The values are picked to show which step touched them. Hearts at 7 differ from both the
    // default 4 and the reset 0. The deleted gold must come back as 250, since a second reset
    // would have left 0.
    hop::KeyValueStore::getInstance().setString(KEY_USER_HEART_NUM, "7");
    hop::KeyValueStore::getInstance().setString(KEY_USER_DEFAULT_ROLE_ID, "role_cat");
    hop::KeyValueStore::getInstance().deleteKey(KEY_USER_GOLD_NUM);
    ASSERT_TRUE(harness.relaunch());
    EXPECT_EQ(harness.readStore(KEY_USER_GOLD_NUM), "250") << "the marker is set: no second reset";
    EXPECT_EQ(harness.readStore(KEY_USER_HEART_NUM), "7");
    EXPECT_EQ(harness.readStore(KEY_USER_DEFAULT_ROLE_ID), "role_cat");
    EXPECT_EQ(harness.readStore(KEY_USER_UUID), "player-own-id") << "a stored identifier stays";
    EXPECT_TRUE(harness.hasLogged("UserGoldNum : 250"));
    EXPECT_TRUE(harness.hasLogged("UserHeartNum : 7"));
}

TEST(GameLaunch, BackgroundAndForegroundSendTheirEventOnlyForTheirScreen) {
    GameApplication app;
    hop::ScenarioHarness harness(app, "launch-lifecycle");
    ASSERT_TRUE(harness.boot());
    // Each case names a screen and the events expected from one trip to the background and back.
    // The list is read after both calls, so it covers the two together and does not say which of
    // them sent the event.
    struct Case {
        UIManager::Game_UI screen;
        std::vector<std::string> events;
    } cases[] = {{UIManager::GAME_UI_NONE, {}},
                 {UIManager::GAME_UI_MENU, {}},
                 {UIManager::GAME_UI_RUNNER, {EVENT_GAME_PAUSE}},
                 {UIManager::GAME_UI_GROUND, {EVENT_VELLOX_SHOW_ADA}}};
    for (const Case& c : cases) {
        // The screen is set before the events are cleared, so anything sent by the switch itself
        // is not counted for the case.
        UIManager::getInstance()->setGameUi(c.screen);
        harness.clearEvents();
        const uint64_t frames = hop::Director::getInstance()->getTotalFrames();
        harness.background();
        EXPECT_FALSE(hop::Director::getInstance()->isAnimating());
        harness.stepFrames(10);
        EXPECT_EQ(hop::Director::getInstance()->getTotalFrames(), frames) << "no frames in the background";
        harness.foreground();
        EXPECT_TRUE(hop::Director::getInstance()->isAnimating());
        EXPECT_EQ(harness.getEvents(), c.events) << "screen " << c.screen;
    }
    // The manager is a single instance shared by the tests of this process, so the last screen of
    // the table is taken back rather than left for the next test.
    UIManager::getInstance()->setGameUi(UIManager::GAME_UI_NONE);
}

TEST(GameLaunch, LogoFadesInPreloadsAndHandsOverWithTheSharedSheetLoaded) {
    // Both caches are shared by the whole process. They are emptied before the boot so that frames
    // and models loaded by an earlier test cannot satisfy the checks below.
    hop::SpriteFrameCache::getInstance().clear();
    hop::ModelCache::getInstance().removeAll();
    GameApplication app;
    hop::ScenarioHarness harness(app, "launch-logo");
    ASSERT_TRUE(harness.boot());
    LogoScene* logo = runningLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_FLOAT_EQ(logo->getLogo()->getScale(), 1.0f) << "visible width 960 / 960";
    // The middle of the 960 by 1920 design area: 960 / 2 and 1920 / 2.
    EXPECT_EQ(logo->getLogo()->getPosition(), hop::Vec2(480, 960));
    // Half a second lands inside the fade-in: the logo has begun to show, the white cover has
    // begun to clear, and the roster has not been read yet.
    harness.stepSeconds(0.5f);
    EXPECT_GT(logo->getLogo()->getOpacity(), 0);
    EXPECT_LT(logo->getWhiteCover()->getOpacity(), 255);
    EXPECT_FALSE(harness.hasLogged("roleArrValue:")) << "nothing loads before the fade-in ends";
    // Brings the total to 1.05 seconds. By now the preload must have run, while the logo is still
    // the running scene and has its fade to white ahead of it.
    harness.stepSeconds(0.55f);
    EXPECT_TRUE(harness.hasLogged("roleArrValue:")) << "the roster is read";
    EXPECT_GT(LevelsManager::getInstance()->getMaxLevels(), 0);
    EXPECT_FALSE(harness.hasLogged("no levels file!"));
    EXPECT_FALSE(harness.hasLogged("role init error!"));
    for (const char* model : LogoScene::kPreloadModels) EXPECT_TRUE(hop::ModelCache::getInstance().contains(model)) << model;
    EXPECT_NE(hop::SpriteFrameCache::getInstance().findFrame("ui_gold.png"), nullptr)
        << "the shared sheet is there before the fade to white ends";
    EXPECT_EQ(runningLogo(), logo) << "one second of fading to white";
    // Covers the one second of fading to white with a tenth of a second to spare, about 2.15
    // seconds after the boot.
    harness.stepSeconds(1.1f);
    EXPECT_EQ(runningLogo(), nullptr) << "the next scene took over";
}

// The first frame looks like the game: the menu's sky behind the logo, and the game's name in the
// device's language.
TEST(GameLaunch, LogoStandsOnTheMenuSkyInTheDevicesLanguage) {
    for (const char* lang : {"en", "zh"}) {
        // The application and harness are built anew for each language, and the harness name
        // carries the language, so the second round does not continue the first one's session.
        GameApplication app;
        hop::ScenarioHarness harness(app, std::string("launch-logo-") + lang);
        ASSERT_TRUE(harness.boot({"--lang", lang}));
        LogoScene* logo = runningLogo();
        ASSERT_NE(logo, nullptr);
        const std::string picture = logo->getLogo()->getTexture()->getPath();
        const std::string wanted = std::string(lang) == "zh" ? "logo_zh.png" : "logo.png";
        // Only the end of the path is compared, as the folder in front of it does not matter here.
        // The two names cannot be confused: "logo_zh.png" does not end in "logo.png".
        EXPECT_EQ(picture.substr(picture.size() - wanted.size()), wanted) << lang;
        auto* sky = dynamic_cast<hop::Sprite*>(logo->getChildren().front());
        ASSERT_NE(sky, nullptr) << "the sky is the first thing drawn";
        ASSERT_NE(sky->getTexture(), nullptr);
        EXPECT_NE(sky->getTexture()->getPath().find("sky5.png"), std::string::npos);
        // The sky may be larger than the screen but not smaller, so each edge is checked as a
        // bound: left and bottom at or below 0, right at least 960, top at least 1920.
        const hop::Rect box = sky->getBoundingBox();
        EXPECT_LE(box.getMinX(), 0.0f);
        EXPECT_LE(box.getMinY(), 0.0f);
        EXPECT_GE(box.getMaxX(), 960.0f);
        EXPECT_GE(box.getMaxY(), 1920.0f) << "it covers the screen";
    }
}

TEST(GameLaunch, SceneOptionStartsANamedSceneAndAnUnknownNameFallsBackToTheLogo) {
    // With the cache emptied first, finding the shared sheet below proves that starting straight
    // in the menu loads it too, although the logo scene never ran.
    hop::SpriteFrameCache::getInstance().clear();
    GameApplication app;
    hop::ScenarioHarness harness(app, "launch-scene");
    ASSERT_TRUE(harness.boot({"--scene", "menu"}));
    EXPECT_EQ(runningLogo(), nullptr);
    // The manager's parent must be the layer in the running scene, so that what it puts up lands
    // in the menu just started.
    EXPECT_EQ(UIManager::getInstance()->getParent(), hop::Director::getInstance()->getRunningScene()->getChildren().front());
    EXPECT_NE(hop::SpriteFrameCache::getInstance().findFrame("ui_gold.png"), nullptr) << "loaded as by the logo";
    EXPECT_TRUE(harness.hasLogged("roleArrValue:")) << "the roster too";
    ASSERT_TRUE(harness.relaunch({"--scene", "nowhere"}));
    EXPECT_TRUE(harness.hasLogged("GameApplication: no scene [nowhere]; starting with the logo"));
    EXPECT_NE(runningLogo(), nullptr);
}

TEST(GameLaunch, StoreIsFlushedIntoTheDatabaseFileWhenTheApplicationGoes) {
    // Declared outside the block because the folder's path is still needed after the harness is
    // gone.
    std::string dir;
    {
        // The harness is declared after the application and so is destroyed before it, while the
        // application it was given still exists. Leaving the block is what ends the game here; the
        // test makes no explicit flush.
        GameApplication app;
        hop::ScenarioHarness harness(app, "launch-flush");
        ASSERT_TRUE(harness.boot());
        dir = harness.getDataDir();
        hop::KeyValueStore::getInstance().setString(KEY_USER_GOLD_NUM, "1234");
    }
    // The database file alone, without its write-ahead log, holds the last write.
    const std::string copy = dir + "/copy.db";
    // Only the main file is copied. Under its new name it has no "-wal" file beside it, so SQLite
    // cannot fill in a write that had reached only the log.
    std::filesystem::copy_file(dir + "/userdata.db", copy, std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = 'UserGoldNum'", -1, &select, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    // The text belongs to the statement, so it is compared before the statement is finalized.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)), "1234");
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// Replaces the store file of a harness's data folder, the store closed first as the game would be.
void replaceStoreFile(const hop::ScenarioHarness& harness, const std::function<void(const std::string&)>& make) {
    hop::KeyValueStore::getInstance().close();
    const std::string path = harness.getDataDir() + "/userdata.db";
    // An earlier case may have left a folder at this path instead of a file; remove_all takes away
    // either, and does nothing when the path is absent.
    std::filesystem::remove_all(path);
    // The side files belong to the old database. Left in place, they would be paired with the new
    // file, and the case would no longer test that file alone.
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    make(path);
}

TEST(GameLaunch, ADamagedStoreStartsAFreshGameAndThePlayerIsToldInTheirLanguage) {
    GameApplication app;
    hop::ScenarioHarness harness(app, "launch-damaged");
    ASSERT_TRUE(harness.boot());
    EXPECT_EQ(hop::HostBridge::getInstance().getShownToast(), "") << "a store read as it was says nothing";
    // Each case holds the language, a function that puts something unusable at the store's path, a
    // part of the expected message, and whether a copy of the damaged file must be kept aside.
    struct Case {
        const char* language;
        std::function<void(const std::string&)> make;
        const char* toast;
        bool aside;
    } cases[] = {
        {"zh", [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(5000, '\x13'); },
         "存档已损坏", true},
        {"en", [](const std::string& path) { std::ofstream(path, std::ios::binary) << "SQLite format 3" << std::string(4000, 'q'); },
         "Your saved game was damaged", true},
        // Nothing can be made where the store should be: memory is the last resort, and said so.
        {"en", [](const std::string& path) { std::filesystem::create_directories(path); },
         "Your progress cannot be saved", false},
    };
    // The first file is one repeated byte and the second begins like a database header but goes on
    // with filler. The third case puts a folder in the way, so there is no damaged file to keep.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        replaceStoreFile(harness, c.make);
        ASSERT_TRUE(harness.relaunch({"--lang", c.language}));
        EXPECT_NE(hop::HostBridge::getInstance().getShownToast().find(c.toast), std::string::npos)
            << hop::HostBridge::getInstance().getShownToast();
        EXPECT_TRUE(harness.hasLogged(std::string("toast:") + hop::HostBridge::getInstance().getShownToast()));
        // A fresh game: the first launch's reset ran on the new store.
        EXPECT_EQ(harness.readStore(KEY_USER_GOLD_NUM), "0");
        EXPECT_EQ(harness.readStore(GameApplication::kFirstLaunchKey), "true");
        const std::string aside = hop::KeyValueStore::getInstance().getDamagedCopyPath();
        // Both parts matter: a path must be reported and a file must really exist there. In the
        // folder case either part may be missing.
        EXPECT_EQ(!aside.empty() && std::filesystem::exists(aside), c.aside) << aside;
        // Stays below the two seconds a toast is shown, so the message must still be up.
        harness.stepSeconds(1.5f);
        EXPECT_NE(hop::HostBridge::getInstance().getShownToast(), "") << "shown long enough to read";
    }
    // The next launch on the recovered store is an ordinary one.
    replaceStoreFile(harness, [](const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; });
    ASSERT_TRUE(harness.relaunch());
    hop::KeyValueStore::getInstance().setString(KEY_USER_GOLD_NUM, "321");
    ASSERT_TRUE(harness.relaunch());
    // A few frames are stepped before looking, so a toast that appears just after the launch would
    // be noticed as well.
    harness.stepFrames(2);
    EXPECT_FALSE(harness.hasLogged("toast:"));
    EXPECT_EQ(harness.readStore(KEY_USER_GOLD_NUM), "321");
}

// A stored roster nested 200,000 deep crashed every start (stack overflow in the JSON reader).
TEST(GameLaunch, ARosterNestedTooDeepStartsWithTheShippedCharacters) {
    GameApplication app;
    hop::ScenarioHarness harness(app, "launch-deep-roster");
    ASSERT_TRUE(harness.boot());
    // The brackets balance, 200,000 opened and 200,000 closed inside one object, so the text is
    // well formed and only its depth is beyond the limit of 32.
    hop::KeyValueStore::getInstance().setString(KEY_USER_ROLE_DATA,
                                                "{\"roles\":" + std::string(200000, '[') + std::string(200000, ']') + "}");
    ASSERT_TRUE(harness.relaunch());
    // The roster is read only after the logo's fade-in, so the test steps until the line appears,
    // for at most five seconds.
    ASSERT_TRUE(harness.stepUntilLogged("roleArrValue:", 5.0f));
    EXPECT_TRUE(harness.hasLogged("the roster text nests deeper than 32 levels"));
    EXPECT_FALSE(harness.hasLogged("role init error!"));
    EXPECT_EQ(harness.readStore(KEY_USER_ROLE_DATA).find("[[["), std::string::npos) << "the merged roster is stored";
}

TEST(GameLaunch, ASecondGameOnTheSameDataFolderIsRefusedAndNamesIt) {
    GameApplication app;
    hop::ScenarioHarness harness(app, "launch-locked");
    ASSERT_TRUE(harness.boot());
    const std::string folder = harness.getDataDir();
    // This process must give up the store and the folder lock before the child starts, or the
    // child could not take the folder. The path was read beforehand, while the session was still
    // up.
    hop::KeyValueStore::getInstance().close();
    hop::DataFolderLock::release();
    app.shutdown();
    // Another game (a child process) holds the folder until it is killed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child is a copy of the whole test process. It must not return into the test runner, so
    // it either leaves through _exit or sleeps in the loop, holding the lock, until it is killed.
    pid_t other = fork();
    if (other == 0) {
        std::string reason;
        char held = hop::DataFolderLock::acquire(folder, reason) == hop::DataFolderLock::Result::Held ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1) _exit(1);
        for (;;) pause();
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    EXPECT_FALSE(harness.relaunch());
    EXPECT_EQ(app.getExitStatus(), 1);
    EXPECT_TRUE(harness.hasLogged("the data folder [" + folder + "/] is in use by another running game"));
    // The kill only sends the signal. Waiting for the child makes sure it has ended, and its hold
    // on the folder with it, before the last relaunch tries again.
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(harness.relaunch()) << "the folder is free once the other game is gone";
}

}  // namespace
