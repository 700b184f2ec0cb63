// The UI art sources in assets/ui, read from JSON.
#include "UiSource.h"

#include "engine/core/Log.h"

#include <rapidjson/error/en.h>

#include <fstream>
#include <sstream>

namespace uigen {

// Loads six JSON documents, turns the schemes of style.json into ready colours, and gives painters
// a forgiving view of the rest. UiSource::load must succeed before scheme() is used, since its
// fallback needs at least one entry in the map. A Spec holds only a pointer into a document, so
// the documents have to outlive each Spec and stay unchanged meanwhile. A member that is missing
// or of the wrong type yields the caller's default without a log.
const std::vector<Language>& languages() {
    static const std::vector<Language> list = {{"en", "english.plist"}, {"zh", "chinese.plist"}};
    return list;
}

// The guard the accessors call first: a Spec made from null, or from a value that is not an
// object, has no members and so answers with defaults.
bool Spec::has(const char* key) const {
    return m_value && m_value->IsObject() && m_value->HasMember(key);
}

std::string Spec::str(const char* key, const std::string& fallback) const {
    if (!has(key) || !(*m_value)[key].IsString()) return fallback;
    return (*m_value)[key].GetString();
}

double Spec::num(const char* key, double fallback) const {
    if (!has(key) || !(*m_value)[key].IsNumber()) return fallback;
    return (*m_value)[key].GetDouble();
}

bool Spec::flag(const char* key, bool fallback) const {
    if (!has(key) || !(*m_value)[key].IsBool()) return fallback;
    return (*m_value)[key].GetBool();
}

// The current language's entry wins in an object; a language without an entry gives an empty text,
// not another language's.
std::string Spec::text(const char* key, const std::string& lang) const {
    if (!has(key)) return "";
    const rapidjson::Value& v = (*m_value)[key];
    if (v.IsString()) return v.GetString();
    if (v.IsObject() && v.HasMember(lang.c_str()) && v[lang.c_str()].IsString()) return v[lang.c_str()].GetString();
    return "";
}

// Writes *a and *b only when the member is exactly two numbers; otherwise the caller's values stay
// as they were.
bool Spec::pair(const char* key, double* a, double* b) const {
    if (!has(key)) return false;
    const rapidjson::Value& v = (*m_value)[key];
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return false;
    *a = v[0].GetDouble();
    *b = v[1].GetDouble();
    return true;
}

std::vector<Spec> Spec::list(const char* key) const {
    std::vector<Spec> out;
    if (!has(key) || !(*m_value)[key].IsArray()) return out;
    for (const auto& item : (*m_value)[key].GetArray()) out.emplace_back(&item);
    return out;
}

// A missing member gives a Spec over null, so calls can be chained without checking each level.
Spec Spec::child(const char* key) const {
    if (!has(key)) return Spec(nullptr);
    return Spec(&(*m_value)[key]);
}

static bool readJson(const std::string& path, rapidjson::Document& doc) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        hop::log("assetgen_ui: cannot open [%s]", path.c_str());
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    doc.Parse(text.c_str());
    if (doc.HasParseError()) {
        hop::log("assetgen_ui: [%s] offset %u: %s", path.c_str(), static_cast<unsigned>(doc.GetErrorOffset()),
                 rapidjson::GetParseError_En(doc.GetParseError()));
        return false;
    }
    if (!doc.IsObject()) {
        hop::log("assetgen_ui: [%s] is not a JSON object", path.c_str());
        return false;
    }
    return true;
}

// Stops at the first file that fails. A scheme needs readable top, bottom and rim colours, while
// text falls back to white and stroke to the rim.
bool UiSource::load(const std::string& dir) {
    if (!readJson(dir + "/style.json", style) || !readJson(dir + "/pictures.json", pictures) ||
        !readJson(dir + "/textures.json", textures) || !readJson(dir + "/fonts.json", fonts) || !readJson(dir + "/mockups.json", mockups) ||
        !readJson(dir + "/texts.json", texts))
        return false;
    if (!style.HasMember("schemes") || !style["schemes"].IsObject()) {
        hop::log("assetgen_ui: [%s/style.json] has no \"schemes\" object", dir.c_str());
        return false;
    }
    for (auto it = style["schemes"].MemberBegin(); it != style["schemes"].MemberEnd(); ++it) {
        Spec s(&it->value);
        bool ok = true, all = true;
        Scheme scheme;
        scheme.top = parseColor(s.str("top"), &ok);
        // Collected after each colour because ok is reused for the next one, and a later good
        // colour must not hide an earlier bad one.
        all = all && ok;
        scheme.bottom = parseColor(s.str("bottom"), &ok);
        all = all && ok;
        scheme.rim = parseColor(s.str("rim"), &ok);
        all = all && ok;
        scheme.text = parseColor(s.str("text", "#FFFFFF"), &ok);
        all = all && ok;
        scheme.stroke = parseColor(s.str("stroke", s.str("rim")), &ok);
        all = all && ok;
        if (!all) {
            hop::log("assetgen_ui: scheme [%s] has a bad colour", it->name.GetString());
            return false;
        }
        schemes[it->name.GetString()] = scheme;
    }
    if (schemes.empty()) {
        hop::log("assetgen_ui: no colour schemes in [%s/style.json]", dir.c_str());
        return false;
    }
    return true;
}

// The map is sorted by name, so the fallback is the alphabetically first scheme, not the first in
// the file.
const Scheme& UiSource::scheme(const std::string& name) const {
    auto it = schemes.find(name);
    if (it != schemes.end()) return it->second;
    hop::log("assetgen_ui: unknown scheme [%s], using [%s]", name.c_str(), schemes.begin()->first.c_str());
    return schemes.begin()->second;
}

}  // namespace uigen
