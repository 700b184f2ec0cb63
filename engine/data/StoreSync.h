// Keeps the store's file safe where the file system is not durable by itself.
#pragma once

struct sqlite3;

namespace hop {

/// Called with every database the key-value store opens. In the browser the files live in memory
/// until copied to the browser's storage (IndexedDB): each commit asks the page for a copy, at
/// most a quarter second later. On the desktop the disk is durable and this does nothing.
void watchStoreCommits(sqlite3* db);

}  // namespace hop
