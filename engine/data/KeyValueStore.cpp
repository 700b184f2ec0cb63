// The persistent key-value store: one SQLite table of text values, every write committed.
#include "engine/data/KeyValueStore.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/StoreSync.h"
#include "engine/data/Value.h"

#include <sqlite3.h>

namespace hop {
namespace {

int readJournalMode(void* out, int columns, char** values, char**) {
    if (columns > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
    return 0;
}

}  // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() { close(); }

KeyValueStore& KeyValueStore::getInstance() {
    // Never destroyed: other singletons may still write while the process winds down, and every
    // committed write is already in the file.
    static KeyValueStore* instance = [] {
        auto* store = new KeyValueStore();
        store->open(FileUtils::getInstance().getWritablePath() + "userdata.db");
        return store;
    }();
    return *instance;
}

// Opening ---------------------------------------------------------------------------------------

bool KeyValueStore::open(const std::string& path) {
    close();
    m_openedOnce = true;
    std::string reason;
    if (openDatabase(path, reason)) {
        watchStoreCommits(m_db);
        m_path = path;
        m_persistent = true;
        return true;
    }
    openInMemory(reason, path);
    return false;
}

bool KeyValueStore::openDatabase(const std::string& path, std::string& reason) {
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        closeDatabase();
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000);  // another process holding the file: wait, do not fail
    std::string mode;
    char* error = nullptr;
    // WAL with synchronous NORMAL: each commit is one append to the log, and a killed process
    // loses nothing committed (flush() adds the sync that guards against a loss of power).
    rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", readJournalMode, &mode, &error);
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
        return false;
    }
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
        if (sqlite3_prepare_v2(m_db, statements[i], -1, targets[i], nullptr) != SQLITE_OK) {
            reason = sqlite3_errmsg(m_db);
            closeDatabase();
            return false;
        }
    }
    return true;
}

void KeyValueStore::openInMemory(const std::string& reason, const std::string& path) {
    logError("KeyValueStore: ERROR cannot open [%s]: %s -- user data is kept IN MEMORY ONLY and will be "
        "LOST when the game ends",
        path.c_str(), reason.c_str());
    std::string memoryReason;
    if (!openDatabase(":memory:", memoryReason)) {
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

void KeyValueStore::setString(const std::string& key, const std::string& value) {
    if (!ensureOpen()) return;
    sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(m_upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(m_upsert) != SQLITE_DONE) reportError("write", key);
    sqlite3_reset(m_upsert);
    sqlite3_clear_bindings(m_upsert);
}

void KeyValueStore::setInt(const std::string& key, int value) { setString(key, std::to_string(value)); }

void KeyValueStore::setFloat(const std::string& key, float value) { setString(key, formatFixed7(value)); }

void KeyValueStore::setBool(const std::string& key, bool value) { setString(key, value ? "true" : "false"); }

void KeyValueStore::deleteKey(const std::string& key) {
    if (!ensureOpen()) return;
    sqlite3_bind_text(m_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(m_delete) != SQLITE_DONE) reportError("delete", key);
    sqlite3_reset(m_delete);
    sqlite3_clear_bindings(m_delete);
}

// Write groups ----------------------------------------------------------------------------------

void KeyValueStore::beginGroup() {
    if (m_groupDepth++ == 0) execute("BEGIN IMMEDIATE");
}

void KeyValueStore::commitGroup() {
    HOP_ASSERT(m_groupDepth > 0, "KeyValueStore: commitGroup without beginGroup");
    if (m_groupDepth <= 0) return;
    if (--m_groupDepth > 0) return;
    if (!m_db || sqlite3_get_autocommit(m_db)) return;  // the begin failed: nothing to commit
    if (!execute("COMMIT")) {
        logError("KeyValueStore: ERROR a write group could not be committed; its writes are lost");
        execute("ROLLBACK");
    }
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
