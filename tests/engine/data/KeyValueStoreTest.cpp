// The SQLite key-value store: typed values as text, crash survival, write groups, fallback.
#include "engine/data/KeyValueStore.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include <sys/resource.h>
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
    test::ScratchFolder dir;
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
    test::ScratchFolder dir;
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
    test::ScratchFolder dir;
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
    test::ScratchFolder dir;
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

// Runs SQL on the file with a connection of its own (the store's sees the change at its next
// statement); false when it fails.
bool executeWithSqlite(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    bool done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

TEST(KeyValueStoreTest, ARefusedWriteSaysSoAndAGroupLevelUndoesOnlyItsOwnWrites) {
    test::ScratchFolder dir;
    const std::string path = dir.path() + "/userdata.db";
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_TRUE(store.setString("UserRoleData", "{}"));
    EXPECT_TRUE(store.setInt("UserGoldNum", 100));
    ASSERT_TRUE(executeWithSqlite(path, "CREATE TRIGGER refuse BEFORE UPDATE ON kv WHEN OLD.key = 'UserRoleData' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    test::LogCapture capture;
    EXPECT_FALSE(store.setString("UserRoleData", "{\"roles\":[]}"));
    EXPECT_TRUE(capture.contains("KeyValueStore: cannot write [UserRoleData]")) << capture.joined();
    EXPECT_EQ(store.getString("UserRoleData"), "{}");
    EXPECT_TRUE(store.setBool("other", true)) << "only the refused row fails";
    EXPECT_TRUE(store.deleteKey("missing"));

    // Nested levels: the inner rollback undoes the inner writes; the outer ones commit.
    {
        KeyValueStore::WriteGroup outer(store);
        EXPECT_TRUE(store.setInt("UserGoldNum", 70));
        {
            KeyValueStore::WriteGroup inner(store);
            store.setInt("UserHeartNum", 3);
            inner.rollback();
            store.setInt("UserMazeLevel", 2);  // the group stays open after its rollback
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_EQ(store.getString("UserHeartNum", "none"), "none");
        EXPECT_TRUE(outer.commit());
        EXPECT_FALSE(store.isInGroup());
    }
    EXPECT_EQ(store.getInt("UserGoldNum"), 70);
    EXPECT_EQ(store.getInt("UserMazeLevel"), 2);
    EXPECT_FALSE(store.hasKey("UserHeartNum"));

    // A purchase whose second write is refused: rolled back whole, nothing of it stays.
    {
        KeyValueStore::WriteGroup purchase(store);
        store.setInt("UserGoldNum", 40);
        const bool stored = store.setString("UserRoleData", "bought");
        EXPECT_FALSE(stored);
        if (!stored) purchase.rollback();
        EXPECT_TRUE(purchase.commit());
    }
    KeyValueStore again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.getInt("UserGoldNum"), 70);
    EXPECT_EQ(again.getString("UserRoleData"), "{}");
}

TEST(KeyValueStoreTest, AGroupWhoseCommitCannotBeWrittenSaysSoAndKeepsNothingOfIt) {
    test::ScratchFolder dir;
    const std::string path = dir.path() + "/userdata.db";
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        store.setInt("UserGoldNum", 100);
    }
    // A full disk, as the process sees one: no file may grow (the log starts empty after the
    // flush, so the commit's append is the first write refused).
    pid_t pid = fork();
    if (pid == 0) {
        setLogToStderr(false);
        KeyValueStore& store = *new KeyValueStore();
        if (!store.open(path)) _exit(10);
        store.flush();
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{0, 0};
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
        limit.rlim_cur = 0;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
        KeyValueStore::WriteGroup group(store);
        store.setInt("UserGoldNum", 40);
        store.setString("UserRoleData", "bought");
        if (group.commit()) _exit(12);
        if (store.getInt("UserGoldNum") != 100) _exit(13);  // undone in this process too
        _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no open, 11: no limit, 12: the commit said it was kept, 13: not undone";
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.getInt("UserGoldNum"), 100);
    EXPECT_FALSE(store.hasKey("UserRoleData"));
}

TEST(KeyValueStoreTest, FlushFoldsTheLogIntoTheDatabaseFile) {
    test::ScratchFolder dir;
    const std::string path = dir.path() + "/userdata.db";
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    store.setString("USER_UUID", "yavdxlehhakvvbmwvty");
    store.flush();
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
    EXPECT_EQ(store.getString("USER_UUID"), "yavdxlehhakvvbmwvty");
}

std::string readBytes(const std::string& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "<unreadable>";
    size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(got);
    return bytes;
}

// Runs SQL on a database file with a separate connection (to lay out a store by hand).
void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The files beside a store whose name begins with `stem`.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& stem) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(stem, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A store of a few pages (so a cut through it loses pages the first one points at), flushed
// into its database file.
std::string makeStoreOfSeveralPages(const std::string& path) {
    KeyValueStore store;
    store.open(path);
    for (int i = 0; i < 200; ++i) store.setString("key" + std::to_string(i), std::string(120, char('a' + i % 26)));
    store.flush();
    store.close();
    return readBytes(path);
}

TEST(KeyValueStoreTest, ADamagedStoreIsMovedAsideWithItsLogAndANewOneStarts) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
        bool bytesKept;  // the aside copy holds exactly the damaged file's bytes
    };
    std::mt19937 random(7);
    auto noise = [&](size_t n) {
        std::string bytes(n, '\0');
        for (char& c : bytes) c = char(random() & 0xff);
        return bytes;
    };
    const Case cases[] = {
        {"truncated", [&](const std::string& path) {
             std::string whole = makeStoreOfSeveralPages(path);
             std::filesystem::resize_file(path, whole.size() / 2);
         }, true},
        {"random bytes", [&](const std::string& path) { std::ofstream(path, std::ios::binary) << noise(8192); }, true},
        {"random bytes after a valid header", [&](const std::string& path) {
             std::string whole = makeStoreOfSeveralPages(path);
             std::ofstream(path, std::ios::binary) << whole.substr(0, 100) + noise(whole.size() - 100);
         }, true},
        {"a kv table of other columns", [&](const std::string& path) {
             runSql(path, "CREATE TABLE kv(name TEXT, amount INTEGER, note TEXT); INSERT INTO kv VALUES('gold', 5, 'x')");
         }, false},
        {"a kv table without a key to upsert on", [&](const std::string& path) {
             runSql(path, "CREATE TABLE kv(key TEXT, value TEXT); INSERT INTO kv VALUES('UserGoldNum', '900')");
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder dir;
        const std::string path = dir.path() + "/userdata.db";
        c.damage(path);
        const std::string damaged = readBytes(path);
        // A log left beside it would be replayed into the new store if it stayed.
        if (c.bytesKept) dir.write("userdata.db-wal", "an old log");
        {
            test::LogCapture capture;
            KeyValueStore store;
            EXPECT_TRUE(store.open(path));
            EXPECT_EQ(store.getOpenOutcome(), KeyValueStore::OpenOutcome::Recovered);
            EXPECT_TRUE(store.isPersistent());
            EXPECT_TRUE(capture.contains("KeyValueStore: ERROR [" + path + "] is damaged")) << capture.joined();
            const std::string aside = store.getDamagedCopyPath();
            ASSERT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << aside;
            EXPECT_TRUE(capture.contains("moved aside as [" + aside + "]")) << capture.joined();
            if (c.bytesKept) {
                EXPECT_EQ(readBytes(aside), damaged);
                EXPECT_EQ(readBytes(aside + "-wal"), "an old log");
            } else {
                EXPECT_EQ(readWithSqlite(aside, "SELECT count(*) FROM kv"), "1") << "the old rows are all there";
            }
            EXPECT_FALSE(store.hasKey("UserGoldNum"));
            store.setString("UserGoldNum", "12");
        }
        // The new store is an ordinary one from now on: read as it is at the next launch.
        KeyValueStore again;
        EXPECT_TRUE(again.open(path));
        EXPECT_EQ(again.getOpenOutcome(), KeyValueStore::OpenOutcome::Opened);
        EXPECT_EQ(again.getString("UserGoldNum"), "12");
        int copies = 0;
        for (const std::string& name : filesStartingWith(dir.path(), "userdata.db.damaged-"))
            copies += name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos ? 1 : 0;
        EXPECT_EQ(copies, 1);
    }
}

TEST(KeyValueStoreTest, EveryDamageKeepsItsOwnCopy) {
    test::ScratchFolder dir;
    const std::string path = dir.path() + "/userdata.db";
    for (int i = 0; i < 3; ++i) {
        dir.write("userdata.db", "not a database, round " + std::to_string(i) + std::string(600, 'z'));
        test::LogCapture capture;
        KeyValueStore store;
        EXPECT_TRUE(store.open(path));
        EXPECT_EQ(store.getOpenOutcome(), KeyValueStore::OpenOutcome::Recovered);
    }
    std::vector<std::string> asides;
    for (const std::string& name : filesStartingWith(dir.path(), "userdata.db.damaged-"))
        if (name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos) asides.push_back(name);
    ASSERT_EQ(asides.size(), 3u);
    std::set<std::string> contents;
    for (const std::string& name : asides) contents.insert(readBytes(dir.path() + "/" + name).substr(0, 30));
    EXPECT_EQ(contents.size(), 3u) << "no copy overwrote another";
}

TEST(KeyValueStoreTest, AStoreThatCannotBeOpenedFallsBackToMemoryLoudly) {
    test::ScratchFolder dir;
    // Neither is a damaged file: nothing is moved, and the store lives in memory.
    const std::string paths[] = {dir.path() + "/no/such/dir/userdata.db", dir.path()};
    for (const std::string& path : paths) {
        test::LogCapture capture;
        KeyValueStore store;
        EXPECT_FALSE(store.open(path)) << path;
        EXPECT_FALSE(store.isPersistent());
        EXPECT_EQ(store.getOpenOutcome(), KeyValueStore::OpenOutcome::MemoryOnly);
        EXPECT_TRUE(store.getDamagedCopyPath().empty());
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
    EXPECT_TRUE(filesStartingWith(dir.path(), "").empty()) << "nothing made, nothing moved";

    test::LogCapture capture;
    KeyValueStore unopened;
    EXPECT_EQ(unopened.getOpenOutcome(), KeyValueStore::OpenOutcome::NotOpened);
    unopened.setInt("x", 1);
    EXPECT_EQ(unopened.getInt("x"), 1);
    EXPECT_EQ(unopened.getOpenOutcome(), KeyValueStore::OpenOutcome::MemoryOnly);
    EXPECT_TRUE(capture.contains("used before it was opened")) << capture.joined();
}

}  // namespace
}  // namespace hop
