// The desktop's files are durable as written: nothing to add to a commit.
#include "engine/data/StoreSync.h"

namespace hop {

void watchStoreCommits(sqlite3*) {}

}  // namespace hop
