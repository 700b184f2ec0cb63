// The stored counters (gold, hearts, levels): arithmetic that saturates at the int range, and
// read-modify-writes that read inside the transaction that writes.
#include "core/StoredCounter.h"

#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"

#include <limits>
#include <string>

// The sum is made in long long, which holds the sum of two ints without overflow, and is clamped
// before it is narrowed: INT_MAX plus 1 stays INT_MAX.
int StoredCounter::saturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

int StoredCounter::read(const char* key) { return hop::parseLeadingInt(hop::KeyValueStore::getInstance().getString(key)); }

int StoredCounter::add(const char* key, int amount) {
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    // Must be opened before the read: a write landing between the read and the store would
    // otherwise be overwritten. It lasts until the method returns.
    hop::KeyValueStore::WriteGroup change(store);
    const int value = saturatingAdd(read(key), amount);
    store.setString(key, std::to_string(value));
    return value;
}

bool StoredCounter::spend(const char* key, int price) {
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    hop::KeyValueStore::WriteGroup change(store);
    const int have = read(key);
    // A price equal to the holding passes: 50 held and a price of 50 leaves 0.
    if (have < price) return false;
    store.setString(key, std::to_string(saturatingAdd(have, -price)));
    return true;
}
