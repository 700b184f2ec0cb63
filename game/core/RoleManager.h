// The character roster: the shipped catalogue merged into the player's stored copy.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/data/Value.h"

#include <string>
#include <unordered_map>
#include <vector>

class RoleManager : public hop::RefCounted {
public:
    /// Role id -> record with exactly "RoleModel", "RoleLock", "RoleSound", "RoleImg", "RolePrice".
    using RoleMap = std::unordered_map<std::string, hop::ValueMap>;

    static RoleManager* getInstance();

    /// Merges "roles.json" into the stored copy, stores it and loads it; true when the roster is
    /// not empty.
    bool init();

    /// Reads a roster text; an unreadable text gives an empty map (logged).
    RoleMap parseValueMap(const std::string& text);
    /// The stored form of a roster: compact JSON, role id first in each object.
    std::string valueMapToStr(const RoleMap& roles);
    /// Writes each role's lock from `roles` into the stored text and stores the result; false
    /// when the text cannot be read or the store refuses the write (nothing is stored then).
    bool updateRoleLock(const std::string& storedText, const RoleMap& roles);
    /// Sets one role's lock and persists it, with the purchase sound; the same value changes
    /// nothing (true). False, with the lock as it was and no sound, when it cannot be stored.
    bool updateRoleLock(const std::string& roleId, bool lock);

    enum class Purchase { Bought, NotEnoughGold, NotStored };
    /// Buys a role for its price: the gold ("UserGoldNum") and the lock change in one commit,
    /// then the purchase sound. NotEnoughGold and NotStored (the roster or the commit refused,
    /// logged) change nothing, in the store or here. An owned role counts as Bought, for nothing.
    Purchase buyRole(const std::string& roleId);

    // Lookups: an id the roster lacks gives "", 0 or false (logged).
    std::string getRoleModel(const std::string& roleId);
    std::string getRoleImg(const std::string& roleId);
    std::string getRoleSound(const std::string& roleId);
    int getRolePrice(const std::string& roleId);
    bool getRoleLock(const std::string& roleId);

    /// The model and sound of the character in use ("UserDefaultRoleID"); an id the roster lacks
    /// falls back to "role_girl1", then to the roster's first role.
    std::string getDefaultRoleModel();
    std::string getDefaultRoleSound();
    /// The model of the character in use when it loads; otherwise "role_girl1"'s, then the first
    /// (in the catalogue's order) whose model loads, and that character becomes the one in use and
    /// the one previewed (stored, logged). Empty when no model of the roster loads.
    std::string useLoadableRoleModel();
    /// The model and sound of the character being previewed ("USER_SELECT_ROLE_ID").
    std::string getSelectRoleModel();
    std::string getSelectRoleSound();

    RoleMap getRoleMap() const { return m_roleMap; }
    /// The roster's ids in the catalogue's order, then the stored ones the catalogue no longer
    /// has, by id.
    const std::vector<std::string>& getRoleOrder() const { return m_roleOrder; }
    /// Whether the shipped catalogue still has a role (a stored copy may hold ones it dropped).
    bool isInCatalogue(const std::string& roleId) const;

private:
    RoleManager() = default;

    /// How a stored roster text read.
    enum class Reading { Read, PartlyRead, WrongShape, Unreadable };
    static const char* describe(Reading reading);
    RoleMap readRoster(const std::string& text, Reading* reading);
    /// Keeps a stored roster that did not read beside the roster, then stores `merged` in its
    /// place, in one commit; false (logged, nothing written) when the store refuses either.
    bool replaceStoredRoster(const std::string& stored, const std::string& merged, Reading reading);
    Purchase changeLock(const std::string& roleId, bool lock, int price);

    const hop::ValueMap* findRole(const std::string& roleId, const char* lookup);
    std::string roleText(const std::string& roleId, const char* key, const char* lookup);
    std::string roleInUse(const char* key);

    RoleMap m_roleMap;
    std::vector<std::string> m_roleOrder;
    size_t m_catalogueCount = 0;  // the first ids of m_roleOrder are the catalogue's
};
