// The persistent key-value store: one SQLite table of text values, every write committed.
#pragma once

#include <functional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace hop {

/// Text values by key in the SQLite database "userdata.db" of the writable directory, table
/// kv(key TEXT PRIMARY KEY, value TEXT NOT NULL), WAL journal. Every write is its own committed
/// transaction unless it runs inside a write group, which commits all its writes at once.
/// Typed values are stored as text: ints as decimal, floats with seven decimals, bools as "true"
/// or "false"; typed reads convert the stored text the way Value does ("12abc" reads as 12).
/// A file that is not a readable store of this shape (not a database, damaged pages, a kv table
/// of another shape) is renamed aside with its -wal and -shm ("userdata.db.damaged-<UTC time>")
/// and a new store is made in its place. A store that cannot be opened at all (no folder, no
/// rights) is replaced by one in memory, with a loud log line: the game goes on but nothing it
/// writes survives the process. getOpenOutcome() tells the caller which happened, so the player
/// can be told.
class KeyValueStore {
public:
    /// How the last open() ended.
    enum class OpenOutcome {
        NotOpened,   ///< open() has not run
        Opened,      ///< the file was read as it was
        Recovered,   ///< the file was damaged, moved aside, and a new empty store made
        MemoryOnly,  ///< no file could be used: values live only as long as the process
    };

    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// The process-wide store, opened on first use at the writable directory + "userdata.db".
    static KeyValueStore& getInstance();
    /// Flushes the process-wide store when something has used it; never creates or opens one
    /// (so a run that stopped before its data folder was settled leaves no file anywhere).
    static void flushProcessStore();

    // Opening
    /// Opens (creating when missing) the database at path, closing any open one. Returns false
    /// when it cannot and falls back to memory (logged).
    bool open(const std::string& path);
    /// Commits an open write group and closes the database.
    void close();
    /// True while the values go to a file (false before open and in the memory fallback).
    bool isPersistent() const { return m_persistent; }
    /// The database path, empty in memory.
    const std::string& getPath() const { return m_path; }
    /// How the last open() ended (a store used before any open counts as MemoryOnly).
    OpenOutcome getOpenOutcome() const { return m_outcome; }
    /// Where the damaged file went after a Recovered open; empty otherwise.
    const std::string& getDamagedCopyPath() const { return m_damagedCopy; }

    // Reading: the default when the key is missing
    bool hasKey(const std::string& key);
    std::string getString(const std::string& key, const std::string& defaultValue = std::string());
    int getInt(const std::string& key, int defaultValue = 0);
    float getFloat(const std::string& key, float defaultValue = 0.0f);
    bool getBool(const std::string& key, bool defaultValue = false);

    // Writing: committed before the call returns (outside a write group). Each returns false
    // (logged) when the database refused the write: the key keeps the value it had.
    bool setString(const std::string& key, const std::string& value);
    bool setInt(const std::string& key, int value);
    bool setFloat(const std::string& key, float value);
    bool setBool(const std::string& key, bool value);
    /// Removes a key; a missing key is no error (true).
    bool deleteKey(const std::string& key);

    // Write groups: several writes committed in one transaction (all or none survive a crash)
    /// Starts a group; groups nest and only the outermost commit commits.
    void beginGroup();
    /// Ends a group. The outermost one commits every write since its begin and returns false
    /// (logged, every write of the group undone) when the commit fails; an inner one hands its
    /// writes to the group around it and returns true: that group's commit decides.
    bool commitGroup();
    /// Undoes every write since the innermost open group began; the group stays open, so later
    /// writes still go into it. Outside a group it does nothing.
    void rollbackGroup();
    /// True inside a group.
    bool isInGroup() const { return m_groupDepth > 0; }

    /// A group scope, committed on destruction unless commit() ended it first:
    /// { KeyValueStore::WriteGroup g(store); ... if (!ok) g.rollback(); ok = g.commit() && ok; }.
    class WriteGroup {
    public:
        explicit WriteGroup(KeyValueStore& store) : m_store(store) { m_store.beginGroup(); }
        ~WriteGroup() {
            if (m_open) m_store.commitGroup();
        }
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;

        /// Ends the group now; false when its writes are lost (see commitGroup).
        bool commit() {
            if (!m_open) return true;
            m_open = false;
            return m_store.commitGroup();
        }
        /// Undoes the group's writes so far (see rollbackGroup).
        void rollback() {
            if (m_open) m_store.rollbackGroup();
        }

    private:
        KeyValueStore& m_store;
        bool m_open = true;
    };

    /// Called after every write statement (set or delete, committed or inside a group) with its
    /// key; null for none. A test kills its process there, at a named point of a sequence.
    void setWriteObserver(std::function<void(const std::string& key)> observer) { m_writeObserver = std::move(observer); }

    /// Moves the write-ahead log into the database file and syncs it; every committed write
    /// already survives a crash of the process, this also makes it survive a loss of power.
    void flush();

private:
    enum class Attempt { Ok, Damaged, Failed };
    Attempt openDatabase(const std::string& path, std::string& reason);
    Attempt checkShape(std::string& reason);
    bool moveAside(const std::string& path);
    void openInMemory(const std::string& reason, const std::string& path);
    void closeDatabase();
    bool ensureOpen();
    bool readText(const std::string& key, std::string& out);
    bool execute(const char* sql);
    void reportError(const char* what, const std::string& key);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    std::string m_path;
    bool m_persistent = false;
    bool m_openedOnce = false;
    int m_groupDepth = 0;
    OpenOutcome m_outcome = OpenOutcome::NotOpened;
    std::function<void(const std::string&)> m_writeObserver;
    std::string m_damagedCopy;
};

}  // namespace hop
