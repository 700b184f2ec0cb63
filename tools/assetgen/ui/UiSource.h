// The UI art sources in assets/ui: colour schemes, picture descriptions (frames of the sprite
// sheets, localised or not), textures and number fonts, read from JSON.
#pragma once

#include "Canvas.h"

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

namespace uigen {

/// The languages every localised picture is drawn in, with their table file names.
struct Language {
    std::string code;       // "en", "zh": the suffix of localised frame names
    std::string tableFile;  // "english.plist", "chinese.plist"
};
const std::vector<Language>& languages();

/// One colour scheme of a button or panel: the two tones of the fill, the rim, the text colours.
struct Scheme {
    Rgba top, bottom, rim, text, stroke;
};

/// Read-only view of one JSON object with defaults, so painters read what they need.
class Spec {
public:
    explicit Spec(const rapidjson::Value* value) : m_value(value) {}
    bool has(const char* key) const;
    std::string str(const char* key, const std::string& fallback = "") const;
    double num(const char* key, double fallback = 0) const;
    bool flag(const char* key, bool fallback = false) const;
    /// A localised text: the member `key` is an object from language code to text; a plain string
    /// is the same in every language.
    std::string text(const char* key, const std::string& lang) const;
    /// A two-number array such as "size": [w, h].
    bool pair(const char* key, double* a, double* b) const;
    /// The members of an array of objects.
    std::vector<Spec> list(const char* key) const;
    /// A member object.
    Spec child(const char* key) const;
    const rapidjson::Value* raw() const { return m_value; }

private:
    const rapidjson::Value* m_value;
};

/// Everything read from assets/ui.
struct UiSource {
    rapidjson::Document style;     // style.json: schemes and text settings
    rapidjson::Document pictures;  // pictures.json: frames of the sheets
    rapidjson::Document textures;  // textures.json: plain image files
    rapidjson::Document fonts;     // fonts.json: number fonts per language
    rapidjson::Document mockups;   // mockups.json: review screens for the preview
    rapidjson::Document texts;     // texts.json: texts the game shows as text, per language
    std::map<std::string, Scheme> schemes;

    /// Reads the six files from `dir`; logs the file and the reason and returns false on error.
    bool load(const std::string& dir);
    /// The scheme by name; logs and falls back to the first scheme when unknown.
    const Scheme& scheme(const std::string& name) const;
};

}  // namespace uigen
