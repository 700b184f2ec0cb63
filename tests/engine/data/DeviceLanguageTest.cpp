// The device language from the locale environment and the --lang override.
#include "engine/data/DeviceLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace hop {
namespace {

// Checks how the language is chosen from three locale variables and from an override that beats
// them. Both are state of the whole process, so the fixture saves and unsets the variables and
// clears the override before a test, then puts the variables back and clears the override again. A
// test therefore starts with no language set, whatever the machine uses.
class DeviceLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The flag tells an unset variable from one set to an empty string, so that TearDown
            // can restore either.
            m_saved.push_back(value ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string()));
            unsetenv(name);
        }
        clearLanguageOverride();
    }
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) {
            if (m_saved[i].first) setenv(kNames[i], m_saved[i].second.c_str(), 1); else unsetenv(kNames[i]);
        }
        clearLanguageOverride();
    }
    // Highest precedence first. The saved values and the table's values are matched to these names
    // by index, so the order must agree in all three.
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<bool, std::string>> m_saved;
};

TEST_F(DeviceLanguageTest, LocaleVariablesInPrecedenceOrder) {
    // A null pointer leaves the variable unset, while "" sets it to an empty value.
    struct Case { const char* lcAll; const char* lcMessages; const char* lang; Language expected; };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Language::Other},
        {nullptr, nullptr, "zh_CN.UTF-8", Language::Chinese},
        {nullptr, nullptr, "zh_TW.Big5", Language::Chinese},
        {nullptr, nullptr, "en_US.UTF-8", Language::English},
        {nullptr, nullptr, "C.UTF-8", Language::Other},
        {nullptr, nullptr, "de_DE", Language::Other},
        {nullptr, "zh_CN", "en_US", Language::Chinese},  // LC_MESSAGES before LANG
        {"en_GB", "zh_CN", "zh_CN", Language::English},  // LC_ALL before both
        {"", "", "zh_HK", Language::Chinese},            // empty variables are skipped
        {nullptr, nullptr, "ZH_cn", Language::Chinese},
    };
    for (const Case& c : cases) {
        const char* values[3] = {c.lcAll, c.lcMessages, c.lang};
        for (size_t i = 0; i < 3; ++i) {
            if (values[i]) setenv(kNames[i], values[i], 1); else unsetenv(kNames[i]);
        }
        EXPECT_EQ(getDeviceLanguage(), c.expected) << (c.lcAll ? c.lcAll : "-") << " "
                                                   << (c.lcMessages ? c.lcMessages : "-") << " "
                                                   << (c.lang ? c.lang : "-");
    }
}

TEST_F(DeviceLanguageTest, OverrideWinsUntilCleared) {
    setenv("LANG", "zh_CN.UTF-8", 1);
    EXPECT_TRUE(setLanguageOverride("en"));
    EXPECT_EQ(getDeviceLanguage(), Language::English);
    EXPECT_FALSE(setLanguageOverride("fr"));  // refused: the earlier override stays
    EXPECT_EQ(getDeviceLanguage(), Language::English);
    EXPECT_TRUE(setLanguageOverride("zh"));
    // The environment now says English and the override Chinese, so the next two answers show
    // which source was used.
    setenv("LANG", "en_US", 1);
    EXPECT_EQ(getDeviceLanguage(), Language::Chinese);
    clearLanguageOverride();
    EXPECT_EQ(getDeviceLanguage(), Language::English);
}

}  // namespace
}  // namespace hop
