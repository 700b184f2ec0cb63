// The persistent key-value store: one SQLite table of text values, every write committed.
#include "engine/data/KeyValueStore.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/StoreSync.h"
#include "engine/data/Value.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>

namespace hop {
namespace {

// Keeps the first column of the first row a pragma gives.
int readFirstValue(void* out, int columns, char** values, char**) {
    auto* text = static_cast<std::string*>(out);
    if (columns > 0 && values[0] && text->empty()) *text = values[0];
    return 0;
}

void setKeepFilesOnClose(sqlite3* db, bool keep) {
    int on = keep ? 1 : 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keep ? 1 : 0, nullptr);
}

KeyValueStore*& processStore() {
    static KeyValueStore* instance = nullptr;
    return instance;
}

}  // namespace

KeyValueStore& KeyValueStore::getInstance() {
    // Never destroyed: other singletons may still write while the process winds down, and every
    // committed write is already in the file.
    KeyValueStore*& instance = processStore();
    if (!instance) {
        instance = new KeyValueStore();
        instance->open(FileUtils::getInstance().getWritablePath() + "userdata.db");
    }
    return *instance;
}

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() { close(); }

void KeyValueStore::flushProcessStore() {
    if (KeyValueStore* instance = processStore()) instance->flush();
}

// Opening ---------------------------------------------------------------------------------------

bool KeyValueStore::open(const std::string& path) {
    close();
    m_openedOnce = true;
    m_damagedCopy.clear();
    std::string reason;
    Attempt attempt = openDatabase(path, reason);
    if (attempt == Attempt::Ok) {
        watchStoreCommits(m_db);
        m_path = path;
        m_persistent = true;
        m_outcome = OpenOutcome::Opened;
        return true;
    }
    if (attempt == Attempt::Damaged) {
        // Kept aside rather than deleted: whoever can mend it still has every byte.
        if (moveAside(path)) {
            log("KeyValueStore: ERROR [%s] is damaged (%s); moved aside as [%s] and a new store started",
                path.c_str(), reason.c_str(), m_damagedCopy.c_str());
            std::string again;
            if (openDatabase(path, again) == Attempt::Ok) {
                watchStoreCommits(m_db);
                m_path = path;
                m_persistent = true;
                m_outcome = OpenOutcome::Recovered;
                return true;
            }
            reason = again;
        } else {
            reason += "; it cannot be moved aside either";
        }
    }
    openInMemory(reason, path);
    m_outcome = OpenOutcome::MemoryOnly;
    return false;
}

KeyValueStore::Attempt KeyValueStore::openDatabase(const std::string& path, std::string& reason) {
    // Only these say the file itself is bad; anything else (no folder, no rights, busy, full
    // disk) leaves a file that may be fine, so it is never touched.
    auto failure = [&](int rc) {
        int primary = rc & 0xff;
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Attempt::Damaged : Attempt::Failed;
    };
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        closeDatabase();
        return failure(rc);
    }
    sqlite3_busy_timeout(m_db, 2000);  // another process holding the file: wait, do not fail
    // Until the file has passed the checks below, closing must leave it and its log as they are
    // (no checkpoint into a damaged file, no log deleted), so a damaged store moves aside whole.
    setKeepFilesOnClose(m_db, true);
    std::string mode;
    char* error = nullptr;
    // WAL with synchronous NORMAL: each commit is one append to the log, and a killed process
    // loses nothing committed (flush() adds the sync that guards against a loss of power).
    rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", readFirstValue, &mode, &error);
    if (rc == SQLITE_OK) {
        // A truncated file or damaged pages read as a database until a page is reached: look at
        // every page now, while the file can still be moved aside, not in the middle of a game.
        std::string check;
        rc = sqlite3_exec(m_db, "PRAGMA quick_check(1)", readFirstValue, &check, &error);
        if (rc == SQLITE_OK && check != "ok") {
            reason = "quick_check: " + check;
            closeDatabase();
            return Attempt::Damaged;
        }
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(m_db,
                          "PRAGMA synchronous=NORMAL;"
                          "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
                          nullptr, nullptr, &error);
    }
    if (rc != SQLITE_OK) {
        reason = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        closeDatabase();
        return failure(rc);
    }
    if (Attempt shape = checkShape(reason); shape != Attempt::Ok) {
        closeDatabase();
        return shape;
    }
    setKeepFilesOnClose(m_db, false);
    if (path != ":memory:" && mode != "wal") {
        logWarning("KeyValueStore: [%s] runs in journal mode %s, not WAL", path.c_str(), mode.c_str());
    }
    const char* statements[3] = {
        "SELECT value FROM kv WHERE key = ?1",
        "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        "DELETE FROM kv WHERE key = ?1",
    };
    sqlite3_stmt** targets[3] = {&m_select, &m_upsert, &m_delete};
    for (int i = 0; i < 3; ++i) {
        rc = sqlite3_prepare_v2(m_db, statements[i], -1, targets[i], nullptr);
        if (rc != SQLITE_OK) {
            reason = sqlite3_errmsg(m_db);
            closeDatabase();
            return failure(rc);
        }
    }
    return Attempt::Ok;
}

KeyValueStore::Attempt KeyValueStore::checkShape(std::string& reason) {
    // Another program's table named kv (other columns, no key to upsert on, a view) would make
    // every write fail: that file is not ours to write into.
    sqlite3_stmt* columns = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid", -1, &columns,
                           nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(m_db);
        return Attempt::Failed;
    }
    std::string shape;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(columns)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(columns, 0);
        if (!shape.empty()) shape += ",";
        shape += name ? reinterpret_cast<const char*>(name) : "";
        if (sqlite3_column_int(columns, 1) != 0) shape += "*";
    }
    sqlite3_finalize(columns);
    if (rc != SQLITE_DONE) {
        reason = sqlite3_errmsg(m_db);
        return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB ? Attempt::Damaged : Attempt::Failed;
    }
    if (shape != "key*,value") {
        reason = "table kv has columns (" + shape + "), not (key*,value)";
        return Attempt::Damaged;
    }
    return Attempt::Ok;
}

bool KeyValueStore::moveAside(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%dT%H%M%SZ", &utc);
    std::string aside = path + ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec) && n < 1000; ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    if (ec) return false;
    // The log and the index travel with it, under the names SQLite looks for beside the copy, so
    // the copy opens with the sqlite3 tool as it was.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code missing;
        if (std::filesystem::exists(path + suffix, missing)) {
            std::filesystem::rename(path + suffix, aside + suffix, ec);
            if (ec) {
                // Left behind, it would be replayed into the new store: it must go.
                std::filesystem::remove(path + suffix, ec);
                if (ec) return false;
            }
        }
    }
    m_damagedCopy = aside;
    return true;
}

void KeyValueStore::openInMemory(const std::string& reason, const std::string& path) {
    logError("KeyValueStore: ERROR cannot open [%s]: %s -- user data is kept IN MEMORY ONLY and will be "
        "LOST when the game ends",
        path.c_str(), reason.c_str());
    std::string memoryReason;
    if (openDatabase(":memory:", memoryReason) != Attempt::Ok) {
        logError("KeyValueStore: ERROR no in-memory database either: %s -- reads give defaults, writes are dropped",
            memoryReason.c_str());
    }
    m_path.clear();
    m_persistent = false;
}

void KeyValueStore::closeDatabase() {
    sqlite3_finalize(m_select);
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    m_select = m_upsert = m_delete = nullptr;
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void KeyValueStore::close() {
    if (m_groupDepth > 0) {
        logWarning("KeyValueStore: closing inside a write group; committing it");
        m_groupDepth = 1;
        commitGroup();
    }
    closeDatabase();
    m_path.clear();
    m_persistent = false;
}

bool KeyValueStore::ensureOpen() {
    if (!m_openedOnce) {
        m_openedOnce = true;
        openInMemory("the store was used before it was opened", "(none)");
        m_outcome = OpenOutcome::MemoryOnly;
    }
    return m_db != nullptr;
}

void KeyValueStore::reportError(const char* what, const std::string& key) {
    logWarning("KeyValueStore: cannot %s [%s]: %s", what, key.c_str(), m_db ? sqlite3_errmsg(m_db) : "no database");
}

bool KeyValueStore::execute(const char* sql) {
    if (!ensureOpen()) return false;
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        logWarning("KeyValueStore: [%s] failed: %s", sql, error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Reading ---------------------------------------------------------------------------------------

bool KeyValueStore::readText(const std::string& key, std::string& out) {
    if (!ensureOpen()) return false;
    sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(m_select);
    bool found = rc == SQLITE_ROW;
    if (found) {
        const unsigned char* text = sqlite3_column_text(m_select, 0);
        int size = sqlite3_column_bytes(m_select, 0);
        out.assign(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(size));
    } else if (rc != SQLITE_DONE) {
        reportError("read", key);
    }
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    return found;
}

bool KeyValueStore::hasKey(const std::string& key) {
    std::string ignored;
    return readText(key, ignored);
}

std::string KeyValueStore::getString(const std::string& key, const std::string& defaultValue) {
    std::string text;
    return readText(key, text) ? text : defaultValue;
}

int KeyValueStore::getInt(const std::string& key, int defaultValue) {
    std::string text;
    return readText(key, text) ? parseLeadingInt(text) : defaultValue;
}

float KeyValueStore::getFloat(const std::string& key, float defaultValue) {
    std::string text;
    return readText(key, text) ? static_cast<float>(parseLeadingDouble(text)) : defaultValue;
}

bool KeyValueStore::getBool(const std::string& key, bool defaultValue) {
    std::string text;
    return readText(key, text) ? Value(text).asBool() : defaultValue;
}

// Writing ---------------------------------------------------------------------------------------

bool KeyValueStore::setString(const std::string& key, const std::string& value) {
    if (!ensureOpen()) return false;
    sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(m_upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    const bool written = sqlite3_step(m_upsert) == SQLITE_DONE;
    if (!written) reportError("write", key);
    sqlite3_reset(m_upsert);
    sqlite3_clear_bindings(m_upsert);
    if (m_writeObserver) m_writeObserver(key);
    return written;
}

bool KeyValueStore::setInt(const std::string& key, int value) { return setString(key, std::to_string(value)); }

bool KeyValueStore::setFloat(const std::string& key, float value) { return setString(key, formatFixed7(value)); }

bool KeyValueStore::setBool(const std::string& key, bool value) { return setString(key, value ? "true" : "false"); }

bool KeyValueStore::deleteKey(const std::string& key) {
    if (!ensureOpen()) return false;
    sqlite3_bind_text(m_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool deleted = sqlite3_step(m_delete) == SQLITE_DONE;
    if (!deleted) reportError("delete", key);
    sqlite3_reset(m_delete);
    sqlite3_clear_bindings(m_delete);
    if (m_writeObserver) m_writeObserver(key);
    return deleted;
}

// Write groups ----------------------------------------------------------------------------------

namespace {

// Every level of groups is a savepoint inside the outermost transaction, so a level can undo its
// own writes and leave those of the levels around it.
std::string savepoint(const char* verb, int depth) { return std::string(verb) + " hop_group_" + std::to_string(depth); }

}  // namespace

void KeyValueStore::beginGroup() {
    // Immediate: the write lock is taken before the group's first read, so a read-modify-write
    // in the group sees no other process's write in between.
    if (m_groupDepth == 0) execute("BEGIN IMMEDIATE");
    ++m_groupDepth;
    if (m_db && !sqlite3_get_autocommit(m_db)) execute(savepoint("SAVEPOINT", m_groupDepth).c_str());
}

bool KeyValueStore::commitGroup() {
    HOP_ASSERT(m_groupDepth > 0, "KeyValueStore: commitGroup without beginGroup");
    if (m_groupDepth <= 0) return false;
    const int depth = m_groupDepth--;
    if (!m_db || sqlite3_get_autocommit(m_db)) return true;  // the begin failed: each write stood alone
    execute(savepoint("RELEASE", depth).c_str());
    if (m_groupDepth > 0) return true;
    if (!execute("COMMIT")) {
        logError("KeyValueStore: ERROR a write group could not be committed; its writes are lost");
        execute("ROLLBACK");
        return false;
    }
    return true;
}

void KeyValueStore::rollbackGroup() {
    if (m_groupDepth <= 0 || !m_db || sqlite3_get_autocommit(m_db)) return;
    // ROLLBACK TO keeps the savepoint, so the group's own release at its end still matches.
    execute(savepoint("ROLLBACK TO", m_groupDepth).c_str());
}

void KeyValueStore::flush() {
    if (!m_db || !m_persistent) return;
    if (m_groupDepth > 0) return;  // the group's commit comes first; its writes are not ours to sync yet
    int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        logWarning("KeyValueStore: flush of [%s] failed: %s", m_path.c_str(), sqlite3_errmsg(m_db));
    }
}

}  // namespace hop
