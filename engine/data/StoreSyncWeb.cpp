// In the browser the store's files live in memory (IDBFS) until the page copies them to IndexedDB:
// every commit asks for that copy. The page batches the requests (one copy at most a quarter
// second after a commit) and copies again when the tab is hidden or closed.
#include "engine/data/StoreSync.h"

#include <emscripten.h>
#include <sqlite3.h>

namespace hop {
namespace {

// Runs as the commit starts; the copy is scheduled on the page's clock, so it sees the commit
// done. Returning 0 lets the commit go on.
int onCommit(void*) {
    EM_ASM({ if (Module["hopScheduleStoreSync"]) Module["hopScheduleStoreSync"](); });
    return 0;
}

}  // namespace

void watchStoreCommits(sqlite3* db) {
    if (db) sqlite3_commit_hook(db, onCommit, nullptr);
}

}  // namespace hop
