// The language the device runs in, from the locale environment or an override (--lang).
#pragma once

#include <string>

namespace hop {

enum class Language { English, Chinese, Other };

/// The device language: the override when one is set, else the first non-empty of LC_ALL,
/// LC_MESSAGES and LANG ("zh..." is Chinese, "en..." English, anything else, "C" included, Other).
Language getDeviceLanguage();

/// Reads a locale or language code ("zh_CN.UTF-8", "en", "zh-Hans"); unknown codes give Other.
Language languageFromCode(const std::string& code);

/// Forces the language getDeviceLanguage reports.
void setLanguageOverride(Language language);
/// Forces the language from a code as --lang gives it ("en" or "zh"); returns false (and changes
/// nothing) for a code that is neither.
bool setLanguageOverride(const std::string& code);
/// Goes back to the locale environment.
void clearLanguageOverride();

}  // namespace hop
