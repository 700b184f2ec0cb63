// The SQLite key-value store: typed values as text, crash survival, write groups, fallback.
#include "engine/data/KeyValueStore.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace hop {
namespace {

// Runs body in a child process that then kills itself with SIGKILL, as a crash would, before
// any exit handler or close can tidy up; returns true when it died that way. The body's store is
// leaked on purpose, so no destructor closes it first.
bool runAndKill(const std::function<void()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        setLogToStderr(false);
        body();
        kill(getpid(), SIGKILL);
        _exit(0);  // not reached
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Reads one value with a separate SQLite connection, as the sqlite3 tool would.
std::string readWithSqlite(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result = "<none>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

TEST(KeyValueStoreTest, TypedValuesAreStoredAsText) {
    TempDir dir("kv-typed");
    const std::string path = dir.path() + "/userdata.db";
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_TRUE(store.isPersistent());
        store.setInt("UserGoldNum", 250);
        store.setFloat("rainbow_value", 100.0f);
        store.setBool("first", true);
        store.setBool("second", false);
        store.setString("it's; DROP TABLE kv; --", "quoted \"text\"");
    }
    EXPECT_EQ(readWithSqlite(path, "SELECT value FROM kv WHERE key = 'UserGoldNum'"), "250");
    EXPECT_EQ(readWithSqlite(path, "SELECT value FROM kv WHERE key = 'rainbow_value'"), "100.0000000");
    EXPECT_EQ(readWithSqlite(path, "SELECT value FROM kv WHERE key = 'first'"), "true");
    EXPECT_EQ(readWithSqlite(path, "SELECT value FROM kv WHERE key = 'second'"), "false");
    EXPECT_EQ(readWithSqlite(path, "SELECT value FROM kv WHERE key = 'it''s; DROP TABLE kv; --'"), "quoted \"text\"");
    EXPECT_EQ(readWithSqlite(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(readWithSqlite(path, "SELECT sql FROM sqlite_master WHERE name = 'kv'"),
              "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

TEST(KeyValueStoreTest, TypedReadsConvertStoredTextAndMissingKeysGiveDefaults) {
    TempDir dir("kv-reads");
    KeyValueStore store;
    ASSERT_TRUE(store.open(dir.path() + "/userdata.db"));
    struct Case { const char* text; int asInt; float asFloat; bool asBool; };
    const Case cases[] = {
        {"250", 250, 250.0f, true},        {"12abc", 12, 12.0f, true}, {"", 0, 0.0f, false},
        {"abc", 0, 0.0f, false},           {"-7", -7, -7.0f, true},    {"37.5000000", 37, 37.5f, true},
        {"true", 0, 0.0f, true},           {"false", 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        store.setString("k", c.text);
        EXPECT_EQ(store.getString("k", "default"), c.text);
        EXPECT_EQ(store.getInt("k", 99), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(store.getFloat("k", 9.5f), c.asFloat) << c.text;
        EXPECT_EQ(store.getBool("k", !c.asBool), c.asBool) << c.text;
    }
    store.deleteKey("k");
    store.deleteKey("never-there");
    EXPECT_FALSE(store.hasKey("k"));
    EXPECT_EQ(store.getString("k"), "");
    EXPECT_EQ(store.getString("k", "fallback"), "fallback");
    EXPECT_EQ(store.getInt("k", 4), 4);
    EXPECT_FLOAT_EQ(store.getFloat("k", 100.0f), 100.0f);
    EXPECT_FALSE(store.getBool("k"));
    EXPECT_TRUE(store.getBool("k", true));
}

TEST(KeyValueStoreTest, AWriteSurvivesAProcessKilledRightAfterIt) {
    TempDir dir("kv-crash");
    const std::string path = dir.path() + "/userdata.db";
    ASSERT_TRUE(runAndKill([&] {
        KeyValueStore& store = *new KeyValueStore();
        store.open(path);
        store.setString("UserGoldNum", "1250");
        store.setBool("sdgdsgfdsg", true);
    }));
    // The values are in the write-ahead log, not yet in the database file: recovery must find them.
    EXPECT_TRUE(std::filesystem::exists(path + "-wal"));
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.getString("UserGoldNum"), "1250");
    EXPECT_TRUE(store.getBool("sdgdsgfdsg"));
}

TEST(KeyValueStoreTest, AWriteGroupCommitsAllOrNothing) {
    TempDir dir("kv-group");
    const std::string path = dir.path() + "/userdata.db";
    // A purchase: gold down, hearts up. Killed before the group ends, neither change is kept.
    ASSERT_TRUE(runAndKill([&] {
        KeyValueStore& store = *new KeyValueStore();
        store.open(path);
        store.setInt("UserGoldNum", 100);
        store.setInt("UserHeartNum", 1);
        store.beginGroup();
        store.setInt("UserGoldNum", 50);
        store.setInt("UserHeartNum", 6);
        if (store.getInt("UserGoldNum") != 50) _exit(1);  // the group reads its own writes
    }));
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_EQ(store.getInt("UserGoldNum"), 100);
        EXPECT_EQ(store.getInt("UserHeartNum"), 1);
    }
    // Killed right after the group ends (nested groups commit at the outermost end), both are kept.
    ASSERT_TRUE(runAndKill([&] {
        KeyValueStore& store = *new KeyValueStore();
        store.open(path);
        KeyValueStore::WriteGroup purchase(store);
        store.setInt("UserGoldNum", 50);
        {
            KeyValueStore::WriteGroup inner(store);
            store.setInt("UserHeartNum", 6);
        }
        if (!store.isInGroup()) _exit(1);  // the inner end must not have committed the outer group
    }));
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.getInt("UserGoldNum"), 50);
    EXPECT_EQ(store.getInt("UserHeartNum"), 6);
}

TEST(KeyValueStoreTest, FlushFoldsTheLogIntoTheDatabaseFile) {
    TempDir dir("kv-flush");
    const std::string path = dir.path() + "/userdata.db";
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    store.setString("USER_UUID", "yavdxlehhakvvbmwvty");
    store.flush();
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
    EXPECT_EQ(store.getString("USER_UUID"), "yavdxlehhakvvbmwvty");
}

TEST(KeyValueStoreTest, AStoreThatCannotBeOpenedFallsBackToMemoryLoudly) {
    TempDir dir("kv-fallback");
    const std::string garbage(8192, 'x');
    const std::string corrupt = dir.write("corrupt.db", garbage);
    const std::string paths[] = {dir.path() + "/no/such/dir/userdata.db", corrupt, dir.path()};
    for (const std::string& path : paths) {
        LogCapture capture;
        KeyValueStore store;
        EXPECT_FALSE(store.open(path)) << path;
        EXPECT_FALSE(store.isPersistent());
        EXPECT_TRUE(capture.contains("KeyValueStore: ERROR cannot open [" + path + "]")) << capture.joined();
        EXPECT_TRUE(capture.contains("IN MEMORY ONLY")) << capture.joined();
        store.setInt("UserGoldNum", 7);
        EXPECT_EQ(store.getInt("UserGoldNum"), 7);
        {
            KeyValueStore::WriteGroup group(store);
            store.setString("a", "b");
        }
        EXPECT_EQ(store.getString("a"), "b");
        store.flush();
    }
    // The unreadable file is left as it was, for whoever can recover it.
    std::string after(std::filesystem::file_size(corrupt), '\0');
    FILE* file = std::fopen(corrupt.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fread(after.data(), 1, after.size(), file), after.size());
    std::fclose(file);
    EXPECT_EQ(after, garbage);

    LogCapture capture;
    KeyValueStore unopened;
    unopened.setInt("x", 1);
    EXPECT_EQ(unopened.getInt("x"), 1);
    EXPECT_TRUE(capture.contains("used before it was opened")) << capture.joined();
}

}  // namespace
}  // namespace hop
