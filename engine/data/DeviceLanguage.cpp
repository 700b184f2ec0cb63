// The language the device runs in, from the locale environment or an override (--lang).
#include "engine/data/DeviceLanguage.h"

#include <cctype>
#include <cstdlib>

namespace hop {
namespace {

bool g_overridden = false;
Language g_override = Language::Other;

}  // namespace

Language languageFromCode(const std::string& code) {
    // The language is the part before any territory, codeset or modifier: zh_CN.UTF-8@pinyin.
    std::string language;
    for (char c : code) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (language == "zh" || language == "chinese") return Language::Chinese;
    if (language == "en" || language == "english") return Language::English;
    return Language::Other;
}

Language getDeviceLanguage() {
    if (g_overridden) return g_override;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && value[0]) return languageFromCode(value);
    }
    return Language::Other;
}

void setLanguageOverride(Language language) {
    g_overridden = true;
    g_override = language;
}

bool setLanguageOverride(const std::string& code) {
    Language language = languageFromCode(code);
    if (language == Language::Other) return false;
    setLanguageOverride(language);
    return true;
}

void clearLanguageOverride() { g_overridden = false; }

}  // namespace hop
