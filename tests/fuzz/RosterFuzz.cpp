// Fuzz entry for the stored roster ("UserRoleData" as the store holds it): any text, never a
// crash or a stack overflow; a roster that reads writes back to text that reads the same, and
// an unlock written over the text keeps it readable.
#include "core/RoleManager.h"

#include "engine/data/KeyValueStore.h"
#include "engine/scene3d/Model.h"

#include "FuzzEntry.h"

#include <cstdlib>
#include <string>

// The roster asks for a model only to pick a character whose model loads, which the text reading
// fuzzed here never does; standing in for the 3D layer keeps it out of this target.
hop::Model* hop::Model::create(const std::string&) { return nullptr; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool opened = [] {
        hop::KeyValueStore::getInstance().open(":memory:");
        return true;
    }();
    (void)opened;
    const std::string text(reinterpret_cast<const char*>(data), size);
    RoleManager* roles = RoleManager::getInstance();
    const RoleManager::RoleMap read = roles->parseValueMap(text);
    const std::string written = roles->valueMapToStr(read);
    if (roles->parseValueMap(written) != read) std::abort();
    // The lock update edits the text in place; what it stores reads as the same roster.
    hop::KeyValueStore::getInstance().deleteKey("UserRoleData");
    roles->updateRoleLock(text, read);
    const std::string stored = hop::KeyValueStore::getInstance().getString("UserRoleData");
    if (!read.empty() && roles->parseValueMap(stored) != read) std::abort();
    return 0;
}
