// The character roster: the shipped catalogue merged into the player's stored copy.
#include "core/RoleManager.h"

#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "core/StoredCounter.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/JsonDepth.h"
#include "engine/data/KeyValueStore.h"
#include "engine/scene3d/Model.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Keeps the characters' models, sounds, pictures, prices and locks in a map, and as JSON text in
// the key-value store. init must run first: it merges the shipped catalogue into the stored text
// and fills the map and the display order that the other methods read. Catalogue fields win over
// stored ones, except the lock, which belongs to the player. A purchase or lock change goes
// through changeLock, which changes map and store together. The getters for the character in use
// first resolve the stored id against the roster.
constexpr const char* kDefaultRoleId = "role_girl1";
constexpr const char* kUnreadableRosterKey = "UserRoleData.unreadable";
constexpr const char* kParseError = "LevelManager::loadLevelData parse json error!";

// A string as JSON writes it: quoted, with quotes, backslashes and control characters escaped, so
// a stored copy always parses again (an unescaped quote would lose the player's purchases).
std::string quoted(const std::string& text) {
    std::string out = "\"";
    // The bytes must be unsigned: where char is signed, the bytes of a UTF-8 character would be
    // negative, fall below 0x20 and be escaped as control characters.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof(buf), "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// A price: an integer, or a number with nothing after the point (a stored copy written by another
// JSON writer may say 300.0), within the int range.
bool isIntegral(const rapidjson::Value& value) {
    if (value.IsInt()) return true;
    if (!value.IsDouble()) return false;
    const double d = value.GetDouble();
    // 300.0 passes and 300.5 does not. The range check also keeps out infinity and makes the cast
    // in integralValue well defined.
    return std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max();
}

// Call this only on a value that isIntegral accepted; GetDouble on a value that is not a number
// breaks RapidJSON's precondition.
int integralValue(const rapidjson::Value& value) {
    return value.IsInt() ? value.GetInt() : static_cast<int>(value.GetDouble());
}

bool isString(const rapidjson::Value& value) { return value.IsString(); }
bool isBool(const rapidjson::Value& value) { return value.IsBool(); }

// Reads one catalogue element; false (logged unless quiet) when a member is missing or of the
// wrong type.
bool readRole(const rapidjson::Value& element, std::string* id, hop::ValueMap* record, bool quiet = false) {
    struct Member { const char* name; bool (*is)(const rapidjson::Value&); };
    static const Member kMembers[] = {
        {"RoleId", isString},   {"RoleModel", isString}, {"RoleSound", isString},
        {"RoleImg", isString},  {"RolePrice", isIntegral}, {"RoleLock", isBool},
    };
    // The element must be a JSON object, which the callers check beforehand. All members are
    // tested before anything is written, so a rejected element leaves id and record untouched.
    for (const Member& m : kMembers) {
        auto it = element.FindMember(m.name);
        if (it == element.MemberEnd() || !m.is(it->value)) {
            auto idIt = element.FindMember("RoleId");
            const char* shown = (idIt != element.MemberEnd() && idIt->value.IsString()) ? idIt->value.GetString() : "?";
            if (!quiet) hop::logWarning("RoleManager: skipping role [%s]: member %s missing or of the wrong type", shown, m.name);
            return false;
        }
    }
    *id = element["RoleId"].GetString();
    (*record)["RoleModel"] = hop::Value(std::string(element["RoleModel"].GetString()));
    (*record)["RoleLock"] = hop::Value(element["RoleLock"].GetBool());
    (*record)["RoleSound"] = hop::Value(std::string(element["RoleSound"].GetString()));
    (*record)["RoleImg"] = hop::Value(std::string(element["RoleImg"].GetString()));
    (*record)["RolePrice"] = hop::Value(integralValue(element["RolePrice"]));
    return true;
}

// RapidJSON's reader recurses once per level: a stored copy nested a few hundred thousand deep
// (a damaged or hostile save) would overflow the stack at every start. A roster nests three
// levels; anything past the limit is read as unreadable text, before the reader sees it.
constexpr int kMaxRosterDepth = 32;

bool isShallowEnough(const std::string& text) {
    if (hop::measureJsonDepth(text.data(), text.size(), kMaxRosterDepth) <= kMaxRosterDepth) return true;
    hop::log("RoleManager: the roster text nests deeper than %d levels; it is not read", kMaxRosterDepth);
    return false;
}

// The roster's ids in the catalogue's order (the order its author gave the characters), then the
// ids only the stored copy has, sorted, so the list never depends on a hash map's order.
std::vector<std::string> orderOf(const std::string& catalogue, const RoleManager::RoleMap& roles,
                                 size_t* catalogueCount) {
    std::vector<std::string> order;
    rapidjson::Document doc;
    // When the text is too deep the document stays a JSON null without a parse error, the next
    // test fails, and the order holds only the sorted ids.
    if (isShallowEnough(catalogue)) doc.Parse(catalogue.c_str(), catalogue.size());
    if (!doc.HasParseError() && doc.IsObject() && doc.HasMember("roles") && doc["roles"].IsArray()) {
        for (const rapidjson::Value& element : doc["roles"].GetArray()) {
            if (!element.IsObject()) continue;
            auto id = element.FindMember("RoleId");
            if (id == element.MemberEnd() || !id->value.IsString()) continue;
            const std::string name = id->value.GetString();
            // An id is listed once, at its first place, and only if the roster has it, so an entry
            // of the order can be looked up in the map.
            if (roles.count(name) && std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
        }
    }
    std::vector<std::string> storedOnly;
    for (const auto& entry : roles) {
        if (std::find(order.begin(), order.end(), entry.first) == order.end()) storedOnly.push_back(entry.first);
    }
    std::sort(storedOnly.begin(), storedOnly.end());
    *catalogueCount = order.size();
    // The count is taken before this append, so it marks where the catalogue's ids end. Catalogue
    // b, a with stored extras d, c gives b, a, c, d and a count of 2.
    order.insert(order.end(), storedOnly.begin(), storedOnly.end());
    return order;
}

}  // namespace

RoleManager* RoleManager::getInstance() {
    static RoleManager* instance = new RoleManager();
    return instance;
}

RoleManager::RoleMap RoleManager::parseValueMap(const std::string& text) { return readRoster(text, nullptr); }

RoleManager::RoleMap RoleManager::readRoster(const std::string& text, Reading* reading) {
    Reading ignored;
    // Gives the code below something to assign to even when the caller passed null.
    Reading& how = reading ? *reading : ignored;
    RoleMap roles;
    // The status is set ahead of each step that can fail, so an early return already carries the
    // right reason.
    how = Reading::Unreadable;
    if (!isShallowEnough(text)) return roles;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        hop::log("%s", kParseError);
        return roles;
    }
    how = Reading::WrongShape;
    if (!doc.IsObject() || !doc.HasMember("roles") || !doc["roles"].IsArray()) return roles;
    how = Reading::Read;
    const rapidjson::Value& array = doc["roles"];
    hop::log("roleArrValue:%d", static_cast<int>(array.Size()));
    for (const rapidjson::Value& element : array.GetArray()) {
        std::string id;
        hop::ValueMap record;
        if (!element.IsObject() || !readRole(element, &id, &record)) {
            // One bad element lowers the status but does not stop the reading; the good ones
            // around it are still kept.
            how = Reading::PartlyRead;
            continue;
        }
        roles.emplace(id, std::move(record));  // the first of two equal ids wins
    }
    return roles;
}

std::string RoleManager::valueMapToStr(const RoleMap& roles) {
    std::string out = "{\"roles\":[";
    size_t index = 0;
    for (const auto& [id, record] : roles) {
        // The comma after the id relies on the record having at least one field; readRole fills
        // five.
        out += "{" + quoted("RoleId") + ":" + quoted(id) + ",";
        size_t key = 0;
        for (const auto& [name, value] : record) {
            out += quoted(name) + ":";
            // The field's name decides its JSON type: price as a number, lock as a boolean, the
            // rest as quoted text. readRole insists on these types when the text is read back.
            if (name == "RolePrice") out += std::to_string(value.asInt());
            else if (name == "RoleLock") out += value.asBool() ? "true" : "false";
            else out += quoted(value.asString());
            if (++key < record.size()) out += ",";
        }
        out += "}";
        if (++index < roles.size()) out += ",";
    }
    return out + "]}";
}

const char* RoleManager::describe(Reading reading) {
    switch (reading) {
        case Reading::Read: return "read";
        case Reading::PartlyRead: return "partly unreadable (some roles were skipped)";
        case Reading::WrongShape: return "not a roster (no \"roles\" array)";
        case Reading::Unreadable: return "unreadable";
    }
    return "?";
}

bool RoleManager::init() {
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    std::string catalogue = hop::FileUtils::getInstance().readText("roles.json");
    std::string stored = store.getString(KEY_USER_ROLE_DATA);
    if (stored.empty()) {
        hop::log("roleStr:%s", catalogue.c_str());
        // On a first start the catalogue text is stored as it is, and then read back below like
        // any other roster.
        store.setString(KEY_USER_ROLE_DATA, catalogue);
    } else {
        Reading reading = Reading::Read;
        // Text that cannot be read at all gives an empty map here, so the merge below yields the
        // plain catalogue.
        RoleMap userMap = readRoster(stored, &reading);
        RoleMap catalogueMap = parseValueMap(catalogue);
        for (const auto& [id, record] : catalogueMap) {
            auto mine = userMap.find(id);
            if (mine == userMap.end()) {
                // A character new to the catalogue comes in with its whole record, including the
                // lock it was shipped with.
                userMap.emplace(id, record);
                continue;
            }
            hop::ValueMap& user = mine->second;
            hop::log("userMap RoleId:%s", id.c_str());
            hop::log("userMap RoleModel:%s", user["RoleModel"].asString().c_str());
            hop::log("userMap RoleSound:%s", user["RoleSound"].asString().c_str());
            hop::log("userMap RoleImg:%s", user["RoleImg"].asString().c_str());
            hop::log("userMap RoleLock:%d", user["RoleLock"].asBool() ? 1 : 0);
            hop::log("userMap RolePrice:%d", user["RolePrice"].asInt());
            hop::log("          ");
            hop::log("roleMap RoleId:%s", id.c_str());
            hop::log("roleMap RoleModel:%s", record.at("RoleModel").asString().c_str());
            hop::log("roleMap RoleSound:%s", record.at("RoleSound").asString().c_str());
            hop::log("roleMap oleImg:%s", record.at("RoleImg").asString().c_str());
            hop::log("roleMap RoleLock:%d", record.at("RoleLock").asBool() ? 1 : 0);
            hop::log("roleMap RolePrice:%d", record.at("RolePrice").asInt());
            hop::log("          ");
            // RoleLock is left out on purpose, so purchases survive a catalogue change. Stored
            // price 300 and lock true, met by catalogue price 500 and lock false, become price 500
            // and lock true.
            for (const char* key : {"RoleModel", "RoleSound", "RoleImg", "RolePrice"}) user[key] = record.at(key);
        }
        const std::string merged = valueMapToStr(userMap);
        hop::log("valueMapToStr:%s", merged.c_str());
        // Only a roster that was read in full may be overwritten directly; otherwise its old text
        // has to be put aside first.
        if (reading == Reading::Read) {
            store.setString(KEY_USER_ROLE_DATA, merged);
        } else if (!replaceStoredRoster(stored, merged, reading)) {
            // Not stored: the merged roster is still the one played with until the game ends.
            m_roleMap = parseValueMap(merged);
            m_roleOrder = orderOf(catalogue, m_roleMap, &m_catalogueCount);
            return !m_roleMap.empty();
        }
    }
    // The map is filled from the store rather than from the merged map, so both start from the
    // same text.
    m_roleMap = parseValueMap(store.getString(KEY_USER_ROLE_DATA));
    m_roleOrder = orderOf(catalogue, m_roleMap, &m_catalogueCount);
    return !m_roleMap.empty();
}

bool RoleManager::replaceStoredRoster(const std::string& stored, const std::string& merged, Reading reading) {
    // What could not be read may still hold purchases someone can read back by hand: its text is
    // kept beside the roster, in the same commit as the replacement, before it is replaced.
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    hop::KeyValueStore::WriteGroup group(store);
    bool kept = store.setString(kUnreadableRosterKey, stored);
    // The roster is replaced only once the old text has been accepted under the other key.
    kept = kept && store.setString(KEY_USER_ROLE_DATA, merged);
    if (!kept) group.rollback();
    // commit() stands first so that it is called even when kept is already false; the other way
    // round, && would skip it.
    kept = group.commit() && kept;
    if (!kept) {
        hop::logWarning("RoleManager: the stored roster is %s, and its text cannot be kept under [%s]; it is left "
                        "as it is and the catalogue is played with",
                        describe(reading), kUnreadableRosterKey);
        return false;
    }
    hop::logWarning("RoleManager: the stored roster is %s; its text (%zu bytes) is kept under [%s] and the roster "
                    "is replaced by the catalogue merged with what could be read",
                    describe(reading), stored.size(), kUnreadableRosterKey);
    return true;
}

bool RoleManager::isInCatalogue(const std::string& roleId) const {
    // The catalogue's ids are the first m_catalogueCount entries of the order, so the search stops
    // there and ids known only from the stored copy answer false.
    const auto end = m_roleOrder.begin() + static_cast<std::ptrdiff_t>(m_catalogueCount);
    return std::find(m_roleOrder.begin(), end, roleId) != end;
}

// Edits the locks inside the stored JSON instead of writing the map out anew, so elements and
// members this code does not know are carried over. Text that is too deep or does not parse is
// left as it is and answers false.
bool RoleManager::updateRoleLock(const std::string& storedText, const RoleMap& roles) {
    if (!isShallowEnough(storedText)) return false;
    rapidjson::Document doc;
    doc.Parse(storedText.c_str(), storedText.size());
    if (doc.HasParseError()) {
        hop::log("%s", kParseError);
        return false;
    }
    if (doc.IsObject() && doc.HasMember("roles") && doc["roles"].IsArray()) {
        for (rapidjson::Value& element : doc["roles"].GetArray()) {
            if (!element.IsObject()) continue;
            // A broken element stays as broken as it was: given the lock it lacked, it would
            // become readable and, standing first, hand its own price or model to its id.
            std::string id;
            hop::ValueMap ignored;
            // Quiet, so that a broken element is not logged again at each lock change.
            if (!readRole(element, &id, &ignored, true)) continue;
            auto role = roles.find(id);
            if (role == roles.end()) continue;  // an id the roster lacks keeps its stored lock
            bool lock = role->second.count("RoleLock") ? role->second.at("RoleLock").asBool() : false;
            hop::log("ROLEID:%s isLock:%d", id.c_str(), lock ? 1 : 0);
            auto lockIt = element.FindMember("RoleLock");
            if (lockIt != element.MemberEnd()) {
                lockIt->value.SetBool(lock);
            } else {
                element.AddMember("RoleLock", lock, doc.GetAllocator());
            }
            hop::log("locakValue:%d", lock ? 1 : 0);
        }
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return hop::KeyValueStore::getInstance().setString(KEY_USER_ROLE_DATA, buffer.GetString());
}

bool RoleManager::updateRoleLock(const std::string& roleId, bool lock) {
    // Price 0 means no gold is touched. A lock that already has the wanted value counts as success
    // too.
    return changeLock(roleId, lock, 0) == Purchase::Bought;
}

RoleManager::Purchase RoleManager::buyRole(const std::string& roleId) {
    auto it = m_roleMap.find(roleId);
    if (it == m_roleMap.end()) {
        hop::logWarning("RoleManager: buyRole of unknown role [%s]", roleId.c_str());
        return Purchase::NotStored;
    }
    // Buying sets the lock to true, so in this roster a true RoleLock marks a character the player
    // owns.
    return changeLock(roleId, true, it->second["RolePrice"].asInt());
}

RoleManager::Purchase RoleManager::changeLock(const std::string& roleId, bool lock, int price) {
    auto it = m_roleMap.find(roleId);
    if (it == m_roleMap.end()) {
        hop::logWarning("RoleManager: updateRoleLock of unknown role [%s]", roleId.c_str());
        return Purchase::NotStored;
    }
    const bool current = it->second["RoleLock"].asBool();
    hop::log(" isLock:%d", current ? 1 : 0);
    // Leaves before any gold is spent, so buying an owned character again costs nothing; no sound
    // is played either.
    if (current == lock) return Purchase::Bought;
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    {
        // The price and the lock change in one commit, the gold read inside it: either both
        // are stored or neither, and no other writer can spend the same gold in between.
        hop::KeyValueStore::WriteGroup group(store);
        // Gold comes first: when it does not suffice, the method leaves before the lock in memory
        // has changed. A price of 0 skips the spending.
        if (price > 0 && !StoredCounter::spend(KEY_USER_GOLD_NUM, price)) return Purchase::NotEnoughGold;
        // The map has to change before the store, because updateRoleLock copies the locks from the
        // map into the stored text.
        it->second["RoleLock"] = hop::Value(lock);
        hop::log(" replace isLock:%d", lock ? 1 : 0);
        bool stored = updateRoleLock(store.getString(KEY_USER_ROLE_DATA), RoleMap(m_roleMap));
        // Rolling back covers the whole group, so the gold spent above returns together with the
        // old lock.
        if (!stored) group.rollback();
        stored = group.commit() && stored;
        if (!stored) {
            // The group only undoes the store; the map's lock has to be put back by hand.
            it->second["RoleLock"] = hop::Value(current);
            hop::logWarning("RoleManager: the roster could not be stored; [%s] keeps its lock %d and no gold is "
                            "taken", roleId.c_str(), current ? 1 : 0);
            return Purchase::NotStored;
        }
    }
    // Reached only after a real change has been committed, and after the write group's scope has
    // closed.
    GameSound::play("vellox_sucess.wav");
    return Purchase::Bought;
}

const hop::ValueMap* RoleManager::findRole(const std::string& roleId, const char* lookup) {
    auto it = m_roleMap.find(roleId);
    if (it == m_roleMap.end()) {
        hop::logWarning("RoleManager: %s of unknown role [%s]", lookup, roleId.c_str());
        return nullptr;
    }
    // Points into m_roleMap, so it must not be kept past a change that removes the role or refills
    // the map.
    return &it->second;
}

std::string RoleManager::roleText(const std::string& roleId, const char* key, const char* lookup) {
    const hop::ValueMap* role = findRole(roleId, lookup);
    // at() would throw for a missing key; it holds because readRole admits only records with every
    // field.
    return role ? role->at(key).asString() : std::string();
}

std::string RoleManager::getRoleModel(const std::string& roleId) { return roleText(roleId, "RoleModel", "getRoleModel"); }

std::string RoleManager::getRoleImg(const std::string& roleId) { return roleText(roleId, "RoleImg", "getRoleImg"); }

std::string RoleManager::getRoleSound(const std::string& roleId) { return roleText(roleId, "RoleSound", "getRoleSound"); }

int RoleManager::getRolePrice(const std::string& roleId) {
    const hop::ValueMap* role = findRole(roleId, "getRolePrice");
    // An unknown role also gives 0, so a price of 0 alone does not show that the role exists.
    return role ? role->at("RolePrice").asInt() : 0;
}

bool RoleManager::getRoleLock(const std::string& roleId) {
    const hop::ValueMap* role = findRole(roleId, "getRoleLock");
    // An unknown role reads the same as one not yet bought.
    return role ? role->at("RoleLock").asBool() : false;
}

std::string RoleManager::roleInUse(const char* key) {
    std::string id = hop::KeyValueStore::getInstance().getString(key);
    // An empty id passes through unchanged, and the callers turn it into empty text; only an id
    // that is set but unknown gets a substitute.
    if (id.empty() || m_roleMap.count(id)) return id;
    hop::log("RoleManager: stored role [%s] is not in the roster", id.c_str());
    if (m_roleMap.count(kDefaultRoleId)) return kDefaultRoleId;
    // The substitute is only returned, not stored, so an unknown id is resolved anew at each call.
    return m_roleMap.empty() ? std::string() : m_roleMap.begin()->first;
}

std::string RoleManager::getDefaultRoleModel() {
    std::string id = roleInUse(KEY_USER_DEFAULT_ROLE_ID);
    return id.empty() ? std::string() : getRoleModel(id);
}

std::string RoleManager::useLoadableRoleModel() {
    const std::string inUse = roleInUse(KEY_USER_DEFAULT_ROLE_ID);
    // The order of trial is the character in use, the default one, then the whole roster in its
    // display order. An id may appear twice, which at worst repeats a failed load.
    std::vector<std::string> candidates = {inUse, kDefaultRoleId};
    candidates.insert(candidates.end(), m_roleOrder.begin(), m_roleOrder.end());
    for (const std::string& id : candidates) {
        // roleInUse may have answered with empty text, and the default id may be absent from the
        // roster.
        if (id.empty() || !m_roleMap.count(id)) continue;
        const std::string model = getRoleModel(id);
        if (!hop::Model::create(model)) continue;  // the model cache keeps it for the caller
        // The store is written only when the choice differs from the resolved id. Both keys then
        // get the same id, so the default and the selected character agree.
        if (id != inUse) {
            if (!inUse.empty())
                    hop::log("RoleManager: the model of [%s] does not load; [%s] is the character in use", inUse.c_str(),
                         id.c_str());
            hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
            hop::KeyValueStore::WriteGroup group(store);
            store.setString(KEY_USER_DEFAULT_ROLE_ID, id);
            store.setString(KEY_USER_SELECT_ROLE_ID, id);
        }
        return model;
    }
    hop::log("RoleManager: no character's model loads");
    return std::string();
}

std::string RoleManager::getDefaultRoleSound() {
    std::string id = roleInUse(KEY_USER_DEFAULT_ROLE_ID);
    return id.empty() ? std::string() : getRoleSound(id);
}

std::string RoleManager::getSelectRoleModel() {
    // Resolved like the default character but from its own key, so a character being selected can
    // differ from the one in use.
    std::string id = roleInUse(KEY_USER_SELECT_ROLE_ID);
    return id.empty() ? std::string() : getRoleModel(id);
}

std::string RoleManager::getSelectRoleSound() {
    std::string id = roleInUse(KEY_USER_SELECT_ROLE_ID);
    return id.empty() ? std::string() : getRoleSound(id);
}
