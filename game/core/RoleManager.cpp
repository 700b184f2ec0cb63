// The character roster: the shipped catalogue merged into the player's stored copy.
#include "core/RoleManager.h"

#include "core/GameConstants.h"
#include "core/GameSound.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/JsonDepth.h"
#include "engine/data/KeyValueStore.h"
#include "engine/scene3d/Model.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

namespace {

constexpr const char* kDefaultRoleId = "role_girl1";
constexpr const char* kParseError = "LevelManager::loadLevelData parse json error!";

// A string as JSON writes it: quoted, with quotes, backslashes and control characters escaped, so
// a stored copy always parses again (an unescaped quote would lose the player's purchases).
std::string quoted(const std::string& text) {
    std::string out = "\"";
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

// Reads one catalogue element; false (logged unless quiet) when a member is missing or of the
// wrong type.
bool readRole(const rapidjson::Value& element, std::string* id, hop::ValueMap* record, bool quiet = false) {
    struct Member { const char* name; bool (rapidjson::Value::*is)() const; };
    static const Member kMembers[] = {
        {"RoleId", &rapidjson::Value::IsString},   {"RoleModel", &rapidjson::Value::IsString},
        {"RoleSound", &rapidjson::Value::IsString}, {"RoleImg", &rapidjson::Value::IsString},
        {"RolePrice", &rapidjson::Value::IsInt},    {"RoleLock", &rapidjson::Value::IsBool},
    };
    for (const Member& m : kMembers) {
        auto it = element.FindMember(m.name);
        if (it == element.MemberEnd() || !(it->value.*m.is)()) {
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
    (*record)["RolePrice"] = hop::Value(element["RolePrice"].GetInt());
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
    if (isShallowEnough(catalogue)) doc.Parse(catalogue.c_str(), catalogue.size());
    if (!doc.HasParseError() && doc.IsObject() && doc.HasMember("roles") && doc["roles"].IsArray()) {
        for (const rapidjson::Value& element : doc["roles"].GetArray()) {
            if (!element.IsObject()) continue;
            auto id = element.FindMember("RoleId");
            if (id == element.MemberEnd() || !id->value.IsString()) continue;
            const std::string name = id->value.GetString();
            if (roles.count(name) && std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
        }
    }
    std::vector<std::string> storedOnly;
    for (const auto& entry : roles) {
        if (std::find(order.begin(), order.end(), entry.first) == order.end()) storedOnly.push_back(entry.first);
    }
    std::sort(storedOnly.begin(), storedOnly.end());
    *catalogueCount = order.size();
    order.insert(order.end(), storedOnly.begin(), storedOnly.end());
    return order;
}

}  // namespace

RoleManager* RoleManager::getInstance() {
    static RoleManager* instance = new RoleManager();
    return instance;
}

RoleManager::RoleMap RoleManager::parseValueMap(const std::string& text) {
    RoleMap roles;
    if (!isShallowEnough(text)) return roles;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        hop::log("%s", kParseError);
        return roles;
    }
    if (!doc.IsObject() || !doc.HasMember("roles") || !doc["roles"].IsArray()) return roles;
    const rapidjson::Value& array = doc["roles"];
    hop::log("roleArrValue:%d", static_cast<int>(array.Size()));
    for (const rapidjson::Value& element : array.GetArray()) {
        if (!element.IsObject()) continue;
        std::string id;
        hop::ValueMap record;
        if (!readRole(element, &id, &record)) continue;
        roles.emplace(id, std::move(record));  // the first of two equal ids wins
    }
    return roles;
}

std::string RoleManager::valueMapToStr(const RoleMap& roles) {
    std::string out = "{\"roles\":[";
    size_t index = 0;
    for (const auto& [id, record] : roles) {
        out += "{" + quoted("RoleId") + ":" + quoted(id) + ",";
        size_t key = 0;
        for (const auto& [name, value] : record) {
            out += quoted(name) + ":";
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

bool RoleManager::init() {
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    std::string catalogue = hop::FileUtils::getInstance().readText("roles.json");
    std::string stored = store.getString(KEY_USER_ROLE_DATA);
    if (stored.empty()) {
        hop::log("roleStr:%s", catalogue.c_str());
        store.setString(KEY_USER_ROLE_DATA, catalogue);
    } else {
        RoleMap userMap = parseValueMap(stored);
        RoleMap catalogueMap = parseValueMap(catalogue);
        for (const auto& [id, record] : catalogueMap) {
            auto mine = userMap.find(id);
            if (mine == userMap.end()) {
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
            for (const char* key : {"RoleModel", "RoleSound", "RoleImg", "RolePrice"}) user[key] = record.at(key);
        }
        std::string merged = valueMapToStr(userMap);
        hop::log("valueMapToStr:%s", merged.c_str());
        store.setString(KEY_USER_ROLE_DATA, merged);
    }
    m_roleMap = parseValueMap(store.getString(KEY_USER_ROLE_DATA));
    m_roleOrder = orderOf(catalogue, m_roleMap, &m_catalogueCount);
    return !m_roleMap.empty();
}

bool RoleManager::isInCatalogue(const std::string& roleId) const {
    const auto end = m_roleOrder.begin() + static_cast<std::ptrdiff_t>(m_catalogueCount);
    return std::find(m_roleOrder.begin(), end, roleId) != end;
}

void RoleManager::updateRoleLock(const std::string& storedText, const RoleMap& roles) {
    if (!isShallowEnough(storedText)) return;
    rapidjson::Document doc;
    doc.Parse(storedText.c_str(), storedText.size());
    if (doc.HasParseError()) {
        hop::log("%s", kParseError);
        return;
    }
    if (doc.IsObject() && doc.HasMember("roles") && doc["roles"].IsArray()) {
        for (rapidjson::Value& element : doc["roles"].GetArray()) {
            if (!element.IsObject()) continue;
            // A broken element stays as broken as it was: given the lock it lacked, it would
            // become readable and, standing first, hand its own price or model to its id.
            std::string id;
            hop::ValueMap ignored;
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
    hop::KeyValueStore::getInstance().setString(KEY_USER_ROLE_DATA, buffer.GetString());
}

void RoleManager::updateRoleLock(const std::string& roleId, bool lock) {
    auto it = m_roleMap.find(roleId);
    if (it == m_roleMap.end()) {
        hop::logWarning("RoleManager: updateRoleLock of unknown role [%s]", roleId.c_str());
        return;
    }
    bool current = it->second["RoleLock"].asBool();
    hop::log(" isLock:%d", current ? 1 : 0);
    if (current == lock) return;
    it->second["RoleLock"] = hop::Value(lock);
    hop::log(" replace isLock:%d", lock ? 1 : 0);
    updateRoleLock(hop::KeyValueStore::getInstance().getString(KEY_USER_ROLE_DATA), RoleMap(m_roleMap));
    GameSound::play("vellox_sucess.wav");
}

const hop::ValueMap* RoleManager::findRole(const std::string& roleId, const char* lookup) {
    auto it = m_roleMap.find(roleId);
    if (it == m_roleMap.end()) {
        hop::logWarning("RoleManager: %s of unknown role [%s]", lookup, roleId.c_str());
        return nullptr;
    }
    return &it->second;
}

std::string RoleManager::roleText(const std::string& roleId, const char* key, const char* lookup) {
    const hop::ValueMap* role = findRole(roleId, lookup);
    return role ? role->at(key).asString() : std::string();
}

std::string RoleManager::getRoleModel(const std::string& roleId) { return roleText(roleId, "RoleModel", "getRoleModel"); }

std::string RoleManager::getRoleImg(const std::string& roleId) { return roleText(roleId, "RoleImg", "getRoleImg"); }

std::string RoleManager::getRoleSound(const std::string& roleId) { return roleText(roleId, "RoleSound", "getRoleSound"); }

int RoleManager::getRolePrice(const std::string& roleId) {
    const hop::ValueMap* role = findRole(roleId, "getRolePrice");
    return role ? role->at("RolePrice").asInt() : 0;
}

bool RoleManager::getRoleLock(const std::string& roleId) {
    const hop::ValueMap* role = findRole(roleId, "getRoleLock");
    return role ? role->at("RoleLock").asBool() : false;
}

std::string RoleManager::roleInUse(const char* key) {
    std::string id = hop::KeyValueStore::getInstance().getString(key);
    if (id.empty() || m_roleMap.count(id)) return id;
    hop::log("RoleManager: stored role [%s] is not in the roster", id.c_str());
    if (m_roleMap.count(kDefaultRoleId)) return kDefaultRoleId;
    return m_roleMap.empty() ? std::string() : m_roleMap.begin()->first;
}

std::string RoleManager::getDefaultRoleModel() {
    std::string id = roleInUse(KEY_USER_DEFAULT_ROLE_ID);
    return id.empty() ? std::string() : getRoleModel(id);
}

std::string RoleManager::useLoadableRoleModel() {
    const std::string inUse = roleInUse(KEY_USER_DEFAULT_ROLE_ID);
    std::vector<std::string> candidates = {inUse, kDefaultRoleId};
    candidates.insert(candidates.end(), m_roleOrder.begin(), m_roleOrder.end());
    for (const std::string& id : candidates) {
        if (id.empty() || !m_roleMap.count(id)) continue;
        const std::string model = getRoleModel(id);
        if (!hop::Model::create(model)) continue;  // the model cache keeps it for the caller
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
    std::string id = roleInUse(KEY_USER_SELECT_ROLE_ID);
    return id.empty() ? std::string() : getRoleModel(id);
}

std::string RoleManager::getSelectRoleSound() {
    std::string id = roleInUse(KEY_USER_SELECT_ROLE_ID);
    return id.empty() ? std::string() : getRoleSound(id);
}
