// The roster: first start, merging a new catalogue into the stored copy, purchases, bad data.
#include "core/RoleManager.h"

#include "core/GameConstants.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/KeyValueStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

// Feeds the role manager hand-made catalogues and stored rosters and checks what it reads, merges
// and writes back. The two text helpers build the JSON; a test writes it as roles.json, puts it in
// the store, or parses it directly. Calling init then combines both sources, and calling it again
// plays a restart. The manager and the store are shared instances, so the fixture gives each test
// a fresh folder and database, and a test loads its own roster before asking about roles. A true
// RoleLock means the role is owned.
std::string role(const std::string& id, bool lock, int price, const std::string& model = "") {
    std::string m = model.empty() ? id + ".c3b" : model;
    return "{\"RoleId\":\"" + id + "\",\"RoleModel\":\"" + m + "\",\"RoleSound\":\"" + id +
           ".wav\",\"RoleImg\":\"" + id + ".png\",\"RolePrice\":" + std::to_string(price) +
           ",\"RoleLock\":" + (lock ? "true" : "false") + "}";
}

// Elements are joined as given, without any check, so a test can slip a broken one between good
// ones. No elements give an empty array.
std::string roster(std::initializer_list<std::string> roles) {
    std::string out = "{\"roles\":[";
    bool first = true;
    for (const auto& r : roles) {
        if (!first) out += ",";
        out += r;
        first = false;
    }
    return out + "]}";
}

class RoleManagerTest : public ::testing::Test {
protected:
    // With no search paths, roles.json is looked for in the resource root itself. The log is
    // cleared last so that lines from opening the store cannot satisfy or spoil a test's checks.
    void SetUp() override {
        hop::FileUtils::getInstance().setResourceRoot(m_dir.string());
        hop::FileUtils::getInstance().setSearchPaths({});
        store().open((m_dir / "userdata.db").string());
        m_log.clear();  // the test's lines from here on
    }
    void TearDown() override {
        store().close();
    }

    static hop::KeyValueStore& store() { return hop::KeyValueStore::getInstance(); }
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // init reads it. A second call replaces the file.
    void writeCatalogue(const std::string& text) { std::ofstream(m_dir / "roles.json") << text; }

    RoleManager* roles() { return RoleManager::getInstance(); }

    // Order matters here: m_dir is initialised from m_scratch, and members are built in the order
    // they are declared.
    hop::test::ScratchFolder m_scratch;
    const fs::path m_dir{m_scratch.path()};  // the scratch folder: the resource root and the store's
    hop::test::LogCapture m_log;
};

TEST_F(RoleManagerTest, FirstStartStoresTheCatalogueByteForByte) {
    std::string catalogue = roster({role("role_girl1", true, 0), role("role_fox", false, 800)});
    writeCatalogue(catalogue);
    ASSERT_TRUE(roles()->init());
    // Equality with the source text shows that it is stored as it stands; parsing it and writing
    // it out again could reorder the members.
    EXPECT_EQ(store().getString(KEY_USER_ROLE_DATA), catalogue);
    auto map = roles()->getRoleMap();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_TRUE(roles()->getRoleLock("role_girl1"));
    EXPECT_FALSE(roles()->getRoleLock("role_fox"));
    EXPECT_EQ(roles()->getRolePrice("role_fox"), 800);
    EXPECT_EQ(roles()->getRoleModel("role_fox"), "role_fox.c3b");
}

TEST_F(RoleManagerTest, MergeKeepsPurchasesTakesNewDataAndAddsAndKeepsRoles) {
    store().setString(KEY_USER_ROLE_DATA,
                      roster({role("role_girl1", true, 0), role("role_fox", true, 800), role("role_old", true, 5)}));
    writeCatalogue(roster({role("role_girl1", true, 0), role("role_fox", false, 900, "fox_v2.c3b"),
                           role("role_new", false, 1500)}));
    ASSERT_TRUE(roles()->init());
    // Ownership comes from the stored copy and everything else from the catalogue: the stored fox
    // is owned at 800, the new one unowned at 900, and the merged one is owned at 900.
    EXPECT_TRUE(roles()->getRoleLock("role_fox")) << "the purchase survives a new catalogue";
    EXPECT_EQ(roles()->getRolePrice("role_fox"), 900);
    EXPECT_EQ(roles()->getRoleModel("role_fox"), "fox_v2.c3b");
    EXPECT_FALSE(roles()->getRoleLock("role_new"));
    EXPECT_EQ(roles()->getRolePrice("role_old"), 5) << "a stored role missing from the catalogue stays";
    EXPECT_TRUE(m_log.contains("valueMapToStr:{\"roles\":["));
}

TEST_F(RoleManagerTest, StoredFormIsCompactWithTheIdFirstAndBareNumbersAndBooleans) {
    RoleManager::RoleMap map = roles()->parseValueMap(roster({role("a", true, 10), role("b", false, 20)}));
    std::string text = roles()->valueMapToStr(map);
    // Two objects, one comma between them, no white space, id first, unquoted price and lock.
    std::regex object(R"re(\{"RoleId":"[ab]",("Role(Model|Sound|Img)":"[^"]*"|"RolePrice":-?[0-9]+|"RoleLock":(true|false))(,("Role(Model|Sound|Img)":"[^"]*"|"RolePrice":-?[0-9]+|"RoleLock":(true|false))){4}\})re");
    // Each group refuses inner braces, so it captures exactly one flat object. The object pattern
    // then wants the id, one member and four more, which makes room for model, sound, image, price
    // and lock in whatever order they come.
    std::regex whole("\\{\"roles\":\\[(" + std::string(R"(\{[^{}]*\})") + "),(" + R"(\{[^{}]*\})" + ")\\]\\}");
    // The match results point into text, so text must stay alive and unchanged while they are
    // read.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, whole)) << text;
    EXPECT_TRUE(std::regex_match(m[1].str(), object)) << m[1];
    EXPECT_TRUE(std::regex_match(m[2].str(), object)) << m[2];
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_EQ(roles()->valueMapToStr({}), "{\"roles\":[]}");
}

TEST_F(RoleManagerTest, StoredFormEscapesQuotesSoItParsesAgain) {
    RoleManager::RoleMap map = roles()->parseValueMap(roster({role("a", true, 10)}));
    // Written raw, the quote would end the JSON string early and the backslash would start an
    // escape, so the round trip only works if both are escaped.
    map["a"]["RoleImg"] = hop::Value(std::string("odd\"name\\.png"));
    RoleManager::RoleMap back = roles()->parseValueMap(roles()->valueMapToStr(map));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back["a"]["RoleImg"].asString(), "odd\"name\\.png");
}

TEST_F(RoleManagerTest, PurchaseChangesOneFlagAndSurvivesARestart) {
    writeCatalogue(roster({role("role_girl1", true, 0), role("role_fox", false, 800)}));
    ASSERT_TRUE(roles()->init());
    std::string before = store().getString(KEY_USER_ROLE_DATA);
    roles()->updateRoleLock("role_fox", true);
    std::string after = store().getString(KEY_USER_ROLE_DATA);
    std::string expected = before;
    // The searched text is 16 characters long, and its first match belongs to role_fox because
    // role_girl1 is already true.
    expected.replace(expected.find("\"RoleLock\":false"), 16, "\"RoleLock\":true");
    EXPECT_EQ(after, expected) << "only the one flag changes, member order kept";
    // The catalogue file still says false, so this second start also shows that the merge does not
    // undo a purchase.
    ASSERT_TRUE(roles()->init());
    EXPECT_TRUE(roles()->getRoleLock("role_fox"));

    // The purchase above may have logged its write, so the log is emptied before looking for the
    // absence of one.
    m_log.clear();
    roles()->updateRoleLock("role_fox", true);  // already bought: nothing written
    EXPECT_FALSE(m_log.contains(" replace isLock"));
}

// Found by the roster fuzzer: a broken element (no lock) standing before the good one of its id
// was given the lock by an unlock, became readable, and the stored text then read with its price
// (the catalogue merge of the next start happened to mend that; a role the catalogue no longer
// has would keep it).
TEST_F(RoleManagerTest, AnUnlockLeavesABrokenElementBrokenSoItNeverWinsItsId) {
    std::string broken = role("role_fox", false, 0, "cheap.c3b");
    const std::string lock = ",\"RoleLock\":false";
    // The erased text includes its leading comma, so the element stays valid JSON and is broken
    // only by lacking its lock.
    broken.erase(broken.find(lock), lock.size());
    writeCatalogue(roster({role("role_girl1", true, 0), broken, role("role_fox", false, 800)}));
    ASSERT_TRUE(roles()->init());  // the first start stores the catalogue as it is
    // The broken element stands first with a price of 0; reading 800 shows that it was skipped and
    // did not claim the id.
    ASSERT_EQ(roles()->getRoleMap().at("role_fox").at("RolePrice").asInt(), 800);
    roles()->updateRoleLock("role_fox", true);
    // The stored text is parsed directly because another init would merge the catalogue in and
    // could hide a wrong price or model.
    const RoleManager::RoleMap stored = roles()->parseValueMap(store().getString(KEY_USER_ROLE_DATA));
    EXPECT_EQ(stored.at("role_fox").at("RolePrice").asInt(), 800);
    EXPECT_EQ(stored.at("role_fox").at("RoleModel").asString(), "role_fox.c3b");
    EXPECT_TRUE(stored.at("role_fox").at("RoleLock").asBool());
    ASSERT_TRUE(roles()->init());
    EXPECT_TRUE(roles()->getRoleLock("role_fox"));
}

TEST_F(RoleManagerTest, CorruptedStoredCopyIsReplacedByTheCatalogue) {
    store().setString(KEY_USER_ROLE_DATA, "{\"roles\":[{\"RoleId\":");
    writeCatalogue(roster({role("role_girl1", true, 0), role("role_fox", false, 800)}));
    ASSERT_TRUE(roles()->init());
    EXPECT_TRUE(m_log.contains("LevelManager::loadLevelData parse json error!"));
    EXPECT_EQ(roles()->getRoleMap().size(), 2u);
    rapidjson::Document doc;
    // A separate parser reads the stored text, so the check does not lean on the manager's own
    // reader.
    doc.Parse(store().getString(KEY_USER_ROLE_DATA).c_str());
    EXPECT_FALSE(doc.HasParseError());
}

// A stored copy nested 200,000 deep overflowed the recursive reader's stack at every start.
TEST_F(RoleManagerTest, AStoredCopyNestedTooDeepIsUnreadableAndTheCatalogueTakesOver) {
    writeCatalogue(roster({role("role_girl1", true, 0), role("role_fox", false, 800)}));
    // The brackets balance, so depth is the only thing that keeps this text from being parsed.
    const std::string deep = "{\"roles\":[" + std::string(200000, '[') + std::string(200000, ']') + "]}";
    store().setString(KEY_USER_ROLE_DATA, deep);
    ASSERT_TRUE(roles()->init());
    EXPECT_TRUE(m_log.contains("RoleManager: the roster text nests deeper than 32 levels; it is not read"));
    EXPECT_EQ(roles()->getRoleMap().size(), 2u);
    // An unlock on top of deep text does not read it either (and does not crash): it cannot be
    // stored, so nothing changes.
    store().setString(KEY_USER_ROLE_DATA, deep);
    // The refusal must leave memory and store in agreement: the map keeps false and the stored
    // text stays untouched.
    EXPECT_FALSE(roles()->updateRoleLock("role_fox", true));
    EXPECT_FALSE(roles()->getRoleMap().at("role_fox").at("RoleLock").asBool());
    EXPECT_EQ(store().getString(KEY_USER_ROLE_DATA), deep);
    // A roster nested within the limit is read as before.
    const std::string shallow = "{\"roles\":[" + std::string(20, '[') + std::string(20, ']') + "]}";
    // Twenty brackets inside the roles array and the outer object make 22 levels, under the limit
    // of 32. The elements are still no roles, so only the depth message is checked.
    store().setString(KEY_USER_ROLE_DATA, shallow);
    m_log.clear();
    ASSERT_TRUE(roles()->init());
    EXPECT_FALSE(m_log.contains("nests deeper"));
}

TEST_F(RoleManagerTest, BadCatalogueElementsAreSkippedAndTheFirstOfTwoIdsWins) {
    // Of the five elements, the number, x with its missing members and y with a quoted price are
    // skipped. Two share the id role_girl1, and the first, priced 0, wins over the one priced 99.
    writeCatalogue(R"({"roles":[3,{"RoleId":"x","RoleModel":"x.c3b"},)" + role("role_girl1", true, 0) + "," +
                   role("role_girl1", false, 99) + R"(,{"RoleId":"y","RoleModel":"y.c3b","RoleSound":"y.wav","RoleImg":"y.png","RolePrice":"cheap","RoleLock":true}]})");
    ASSERT_TRUE(roles()->init());
    EXPECT_EQ(roles()->getRoleMap().size(), 1u);
    EXPECT_EQ(roles()->getRolePrice("role_girl1"), 0);
    EXPECT_TRUE(m_log.contains("skipping role [x]"));
    EXPECT_TRUE(m_log.contains("skipping role [y]: member RolePrice"));
}

TEST_F(RoleManagerTest, UnknownIdsGiveNeutralValuesAndTheCharacterInUseFallsBack) {
    writeCatalogue(roster({role("role_girl1", true, 0), role("role_fox", false, 800)}));
    ASSERT_TRUE(roles()->init());
    EXPECT_EQ(roles()->getRoleModel("nobody"), "");
    EXPECT_EQ(roles()->getRolePrice("nobody"), 0);
    EXPECT_FALSE(roles()->getRoleLock("nobody"));
    EXPECT_TRUE(m_log.contains("unknown role [nobody]"));

    // An id the roster does not know falls back to role_girl1. The fox below is known but not
    // owned, and its sound is still returned, so this lookup does not ask about ownership.
    store().setString(KEY_USER_DEFAULT_ROLE_ID, "edited_away");
    EXPECT_EQ(roles()->getDefaultRoleModel(), "role_girl1.c3b");
    store().setString(KEY_USER_DEFAULT_ROLE_ID, "role_fox");
    EXPECT_EQ(roles()->getDefaultRoleSound(), "role_fox.wav");
    store().setString(KEY_USER_SELECT_ROLE_ID, "");
    EXPECT_EQ(roles()->getSelectRoleModel(), "") << "nothing previewed: no model";
}

TEST_F(RoleManagerTest, APurchaseTakesTheGoldAndTheLockTogetherOrNeither) {
    writeCatalogue(roster({role("role_girl1", true, 0), role("role_fox", false, 800)}));
    ASSERT_TRUE(roles()->init());
    const std::string before = store().getString(KEY_USER_ROLE_DATA);

    // One short of the price of 800, the closest amount that must still be refused.
    store().setString(KEY_USER_GOLD_NUM, "799");
    EXPECT_EQ(roles()->buyRole("role_fox"), RoleManager::Purchase::NotEnoughGold);
    EXPECT_EQ(store().getString(KEY_USER_GOLD_NUM), "799");

    // The roster's row refuses to change (the store's file says no): the gold stays as well.
    store().setString(KEY_USER_GOLD_NUM, "1000");
    sqlite3* db = nullptr;
    // A second connection can set this up because a trigger lives in the database file and so
    // fires for the store's connection too. It blocks only the update of the roster's row; a write
    // of the gold would succeed alone, so unchanged gold proves the two go together. ABORT undoes
    // just the failing statement, not earlier ones in the same transaction.
    ASSERT_EQ(sqlite3_open((m_dir / "userdata.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON kv WHEN OLD.key = 'UserRoleData' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(roles()->buyRole("role_fox"), RoleManager::Purchase::NotStored);
    EXPECT_EQ(store().getString(KEY_USER_GOLD_NUM), "1000");
    EXPECT_EQ(store().getString(KEY_USER_ROLE_DATA), before);
    // The map in memory must not run ahead of the store, or the role would look owned until the
    // next start.
    EXPECT_FALSE(roles()->getRoleLock("role_fox"));
    EXPECT_TRUE(m_log.contains("RoleManager: the roster could not be stored; [role_fox] keeps its lock 0"));

    // The trigger has to go before the retry, which then takes 1000 - 800 = 200.
    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(roles()->buyRole("role_fox"), RoleManager::Purchase::Bought);
    EXPECT_EQ(store().getString(KEY_USER_GOLD_NUM), "200");
    EXPECT_TRUE(roles()->getRoleLock("role_fox"));
    EXPECT_EQ(roles()->buyRole("role_fox"), RoleManager::Purchase::Bought) << "owned: nothing more to pay";
    EXPECT_EQ(store().getString(KEY_USER_GOLD_NUM), "200");
    // An unknown id gets the same answer as a failed write, so callers cannot tell the two apart
    // by the result.
    EXPECT_EQ(roles()->buyRole("nobody"), RoleManager::Purchase::NotStored);
}

TEST_F(RoleManagerTest, PricesAreWholeNumbersHoweverTheyAreWritten) {
    // What counts is the value, not the spelling: 3e2 is 300 and is read. A fraction, a number too
    // large for an int and a quoted number each drop the whole element, so a bad price does not
    // turn into a free role.
    const struct {
        const char* price;
        int read;  // -1: the element is skipped
    } cases[] = {{"300", 300}, {"300.0", 300}, {"3e2", 300}, {"-0.0", 0}, {"300.5", -1}, {"1e12", -1}, {"\"300\"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        std::string text = role("role_fox", true, 0);
        // The 13 characters replaced are the member and its 0; the comma after them stays, so the
        // object remains well formed.
        text.replace(text.find("\"RolePrice\":0"), 13, std::string("\"RolePrice\":") + c.price);
        const RoleManager::RoleMap map = roles()->parseValueMap(roster({text}));
        if (c.read < 0) {
            EXPECT_TRUE(map.empty());
        } else {
            // Stops here when the element was skipped, since at() below would throw on a missing
            // id.
            ASSERT_EQ(map.count("role_fox"), 1u);
            EXPECT_EQ(map.at("role_fox").at("RolePrice").asInt(), c.read);
        }
    }
}

TEST_F(RoleManagerTest, AStoredRosterThatDoesNotReadIsKeptBesideTheOneThatReplacesIt) {
    writeCatalogue(roster({role("role_girl1", true, 0), role("role_fox", false, 800)}));
    // Here the JSON and one role are good and only the fox lacks members. The whole text must
    // still be set aside, because the lock inside the unreadable element would otherwise be lost.
    const std::string partly = roster({role("role_girl1", true, 0), "{\"RoleId\":\"role_fox\",\"RoleLock\":true}"});
    for (const std::string& stored : {std::string("{\"roles\":5}"), std::string("[1,2]"), std::string("{}"),
                                      std::string("not json"), partly}) {
        SCOPED_TRACE(stored);
        store().setString(KEY_USER_ROLE_DATA, stored);
        // Removing the copy from the previous pass makes sure the one found below was written by
        // this init.
        store().deleteKey("UserRoleData.unreadable");
        m_log.clear();
        ASSERT_TRUE(roles()->init());
        EXPECT_EQ(store().getString("UserRoleData.unreadable"), stored);
        EXPECT_TRUE(m_log.contains("RoleManager: the stored roster is ")) << "every replacement is logged";
        EXPECT_EQ(roles()->getRoleMap().size(), 2u);
    }
    // A roster that reads leaves no copy behind, and nothing is logged about it.
    store().deleteKey("UserRoleData.unreadable");
    m_log.clear();
    ASSERT_TRUE(roles()->init());
    EXPECT_FALSE(store().hasKey("UserRoleData.unreadable"));
    EXPECT_FALSE(m_log.contains("RoleManager: the stored roster is "));
}

TEST_F(RoleManagerTest, EmptyCatalogueAndNoStoredCopyFailsInit) {
    // The folder is new for this test and no roles.json was written, so init has neither source to
    // work from.
    EXPECT_FALSE(roles()->init());
}

}  // namespace
