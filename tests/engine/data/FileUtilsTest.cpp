// Resource lookup through ordered search paths, the writable directory, reading files.
#include "engine/data/FileUtils.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace hop {
namespace {

// Looks up, reads and writes files in a scratch folder laid out anew for each test, with a
// FileUtils of its own. The constructor writes a small resource tree before it sets the root and
// the search paths. level1.tmx exists under both maps and lang with different text, so the path
// found shows which search path won. The writable directory is tested apart, without the fixture,
// because that test changes environment variables.
class FileUtilsTest : public ::testing::Test {
protected:
    FileUtilsTest() {
        dir.write("Resources/maps/level1.tmx", "maps copy");
        dir.write("Resources/lang/level1.tmx", "lang copy");
        dir.write("Resources/lang/english.plist", "<plist><dict><key>K</key><string>v</string></dict></plist>");
        // The length is given because the first byte is zero: built from the literal alone, the
        // string would be empty.
        dir.write("Resources/models/sub/bird.glb", std::string("\x00\x01\x02", 3));
        dir.write("Resources/root.txt", "at the root");
        dir.write("Resources/textures/empty.png", "");
        dir.write("elsewhere/extra.txt", "absolute search path");
        files.setResourceRoot(dir.path() + "/Resources");
        // No Particle3D folder is made, so lookups have to pass over a search path that does not
        // exist. The last entry is absolute and is not joined to the resource root.
        files.setSearchPaths({"Particle3D", "maps", "lang", "models", dir.path() + "/elsewhere"});
    }

    test::ScratchFolder dir;
    FileUtils files;
};

TEST_F(FileUtilsTest, NamesResolveThroughSearchPathsInOrder) {
    const std::string root = dir.path() + "/Resources/";
    struct Case { const char* name; std::string expected; };
    const Case cases[] = {
        {"level1.tmx", root + "maps/level1.tmx"},         // the first search path holding it wins
        {"english.plist", root + "lang/english.plist"},
        {"sub/bird.glb", root + "models/sub/bird.glb"},   // names may carry folders
        {"root.txt", root + "root.txt"},                  // the resource root comes last
        {"lang/level1.tmx", root + "lang/level1.tmx"},    // a folder-qualified name from the root
        {"extra.txt", dir.path() + "/elsewhere/extra.txt"},
        {"missing.png", ""},
        {"maps", ""},                                     // a directory is not a file
        {"", ""},
    };
    test::LogCapture capture;
    for (const Case& c : cases) {
        EXPECT_EQ(files.fullPathForName(c.name), c.expected) << c.name;
        EXPECT_EQ(files.isFileExist(c.name), !c.expected.empty()) << c.name;
    }
    // An absolute path stands for itself.
    EXPECT_EQ(files.fullPathForName(root + "maps/level1.tmx"), root + "maps/level1.tmx");

    // The same name is asked for again after the order changes, so an earlier answer must not be
    // reused.
    files.setSearchPaths({"lang", "maps"});
    EXPECT_EQ(files.fullPathForName("level1.tmx"), root + "lang/level1.tmx");
    // maps is already second in the list; true puts it in front, and its copy wins again.
    files.addSearchPath("maps", true);
    EXPECT_EQ(files.fullPathForName("level1.tmx"), root + "maps/level1.tmx");
}

TEST_F(FileUtilsTest, AMissingFileIsLoggedOnceWithWhereItWasSought) {
    test::LogCapture capture;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(files.fullPathForName("ghost.plist"), "");
    EXPECT_EQ(files.readText("ghost.plist"), "");
    EXPECT_TRUE(files.readPropertyList("ghost.plist").isNull());
    // Five lookups and two failed reads together leave a single mention.
    ASSERT_EQ(capture.count("ghost.plist"), 1) << capture.joined();
    EXPECT_TRUE(capture.contains("FileUtils: cannot find [ghost.plist] (searched: " + dir.path() +
                                 "/Resources/Particle3D, "))
        << capture.joined();
    EXPECT_FALSE(files.isFileExist("other.plist"));
    EXPECT_EQ(capture.count("other.plist"), 0);  // asking whether it exists is not an error
}

TEST_F(FileUtilsTest, ReadsTextBytesAndPropertyLists) {
    EXPECT_EQ(files.readText("root.txt"), "at the root");
    EXPECT_EQ(files.readBytes("sub/bird.glb"), (std::vector<unsigned char>{0, 1, 2}));
    // Filled beforehand to show that reading an empty file succeeds and replaces the old text; the
    // returned bool is what tells an empty file from a missing one.
    std::string text = "unchanged";
    EXPECT_TRUE(files.readText("textures/empty.png", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(files.readPropertyList("english.plist").asValueMap().at("K").asString(), "v");

    const std::string out = dir.path() + "/written.plist";
    // The root is a list here, not a dictionary as in the file read above.
    EXPECT_TRUE(files.writePropertyList(Value(ValueVector{Value(3)}), out));
    EXPECT_EQ(files.readPropertyList(out), Value(ValueVector{Value(3)}));
    EXPECT_TRUE(files.writeText(dir.path() + "/note.txt", "hello"));
    EXPECT_EQ(files.readText(dir.path() + "/note.txt"), "hello");
}

TEST(FileUtilsWritableTest, WritableDirectoryDefaultsAndIsCreatedOnDemand) {
    test::ScratchFolder dir;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied because the text behind a getenv pointer may change once setenv is called. Afterwards
    // the pointers serve just to tell whether the variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";

    FileUtils files;
    setenv("XDG_DATA_HOME", (dir.path() + "/xdg").c_str(), 1);
    EXPECT_EQ(files.getWritablePath(), dir.path() + "/xdg/app/");  // before the application names itself
    files.setApplicationFolder("somegame");
    {
        test::LogCapture capture;
        files.setApplicationFolder("../elsewhere");  // refused: it would lead out of the data home
        EXPECT_EQ(capture.count("cannot name a folder"), 1);
    }
    EXPECT_EQ(files.getWritablePath(), dir.path() + "/xdg/somegame/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/xdg/somegame"));

    // A relative data home is passed over in favour of HOME. The same object gives the new path,
    // so the environment has to be read again after a change.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", (dir.path() + "/home").c_str(), 1);
    EXPECT_EQ(files.getWritablePath(), dir.path() + "/home/.local/share/somegame/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/home/.local/share/somegame"));

    // A path set by hand is used whole: no application folder is added, just the closing slash.
    files.setWritablePath(dir.path() + "/data-dir/nested");  // as --data-dir gives it
    EXPECT_EQ(files.getWritablePath(), dir.path() + "/data-dir/nested/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/data-dir/nested"));

    {
        test::LogCapture capture;
        dir.write("blocker", "a file where a directory should be");
        // A folder cannot be made below a plain file, so both calls that follow fail, yet the
        // error is to be logged once.
        files.setWritablePath(dir.path() + "/blocker/sub");
        files.getWritablePath();
        files.getWritablePath();
        EXPECT_EQ(capture.count("FileUtils: cannot create the writable directory"), 1) << capture.joined();
    }

    // The environment belongs to the whole process and would leak into later tests. The checks
    // above are EXPECTs, which carry on after a failure; an ASSERT would return before this point.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace hop
