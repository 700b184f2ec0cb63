// The mazesolve program as the build runs it: it writes the record file only when every level of
// the catalogue can be won and no move reaches a case the game leaves undefined.
#include "engine/data/PropertyList.h"
#include "tests/support/ScratchFolder.h"
#include "tools/mazegen/MazeMapWriter.h"
#include "tools/mazesolve/MazeRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>  // WEXITSTATUS

namespace maze {
namespace {

// Runs the real program on small catalogues. GoogleTest builds a new fixture for each test, but
// runs within one test share the folder, so files from an earlier run can still be there.
class MazeSolveToolTest : public ::testing::Test {
protected:
    // Writes the maps and their catalogue, runs the solver, returns its exit status.
    int solve(const std::vector<std::vector<std::string>>& maps) {
        std::vector<LevelEntry> entries;
        for (size_t level = 0; level < maps.size(); ++level) {
            const std::string name = getShippedMapName(static_cast<int>(level));
            // The unnamed stream closes at the end of the statement, so each map is complete on
            // disk before the solver reads it.
            std::ofstream(m_dir / name) << writeMazeTmx(makeMap(maps[level]));
            entries.push_back(makeShippedEntry(static_cast<int>(level), name));
        }
        // An expectation and not an assert, since GoogleTest's fatal asserts can be used only in
        // functions that return void.
        EXPECT_TRUE(hop::writePropertyListFile(makeLevelCatalogue(entries), (m_dir / "levels.plist").string()));
        const std::string command = std::string(MAZESOLVE_PATH) + " --catalogue " + (m_dir / "levels.plist").string() +
                                    " --maps " + m_dir.string() + " --out " + getRecordPath() + " --table " +
                                    (m_dir / "table.md").string() + " 2>" + (m_dir / "errors.txt").string();
        const int status = std::system(command.c_str());
        // The exit code can be read only after a normal exit; a solver ended by a signal gives -1,
        // which neither caller accepts.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string getRecordPath() const { return (m_dir / "levelpromp").string(); }

    // Gives the messages of the latest solve(), since each run redirects its errors to the same
    // file.
    std::string readErrors() const {
        std::ifstream in(m_dir / "errors.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    hop::test::ScratchFolder m_scratch;
    const std::filesystem::path m_dir{m_scratch.path()};  // the scratch folder
};

TEST_F(MazeSolveToolTest, WritesOneWinningRecordPerLevel) {
    // A single row, a 4 by 4 board with gaps, and a board with a pair of teleports, so the three
    // records come from different kinds of map.
    const std::vector<std::vector<std::string>> maps = {{"1111"}, {"0110", "1111", "1101", "0111"}, {"1a0", "00a"}};
    ASSERT_EQ(solve(maps), 0) << readErrors();
    const hop::Value records = hop::readPropertyListFile(getRecordPath());
    ASSERT_EQ(records.asValueMap().size(), maps.size());
    for (size_t level = 0; level < maps.size(); ++level) {
        // Starts at 0 so that the -1 expected below, meaning no step failed, must have been set by
        // replaySteps.
        int failed = 0;
        const MazeBoard board = replaySteps(makeMap(maps[level]), getWinningSteps(records, static_cast<int>(level)), &failed);
        EXPECT_EQ(board.getStatus(), BoardStatus::kWon) << level;
        EXPECT_EQ(failed, -1);
    }
    EXPECT_TRUE(std::filesystem::exists(m_dir / "table.md"));
}

TEST_F(MazeSolveToolTest, RefusesUnsolvableAndUndefinedLevels) {
    // The text in says must appear in the solver's messages, which ties each refusal to its own
    // reason and not just to the exit status.
    struct Refusal { std::vector<std::string> rows; const char* says; };
    const Refusal refusals[] = {
        {{"010", "111", "010"}, "unsolvable"},
        {{"11117"}, "jump pad whose next place is off the board"},
        {{"1111a"}, "teleport without a partner"},
        {{"1170011"}, "jump pad landing on an empty place"},
    };
    for (const Refusal& refusal : refusals) {
        // Clears any record left by an earlier round, so that the existence check below speaks for
        // this run alone.
        std::filesystem::remove(getRecordPath());
        // A level that can be won comes first and the bad one second: a single bad level must hold
        // back the whole file, including the good level's record.
        EXPECT_EQ(solve({{"1111"}, refusal.rows}), 1) << refusal.rows[0];
        EXPECT_FALSE(std::filesystem::exists(getRecordPath())) << refusal.rows[0];
        EXPECT_NE(readErrors().find(refusal.says), std::string::npos) << readErrors();
    }
}

TEST_F(MazeSolveToolTest, RefusesAMissingMap) {
    // The catalogue names a map that is never written to the folder.
    std::vector<LevelEntry> entries{makeShippedEntry(0, "absent.tmx")};
    ASSERT_TRUE(hop::writePropertyListFile(makeLevelCatalogue(entries), (m_dir / "levels.plist").string()));
    // The command is put together here because solve() writes a map for every entry it lists. Both
    // output streams are dropped, as only the status and the absent record are checked.
    const std::string command = std::string(MAZESOLVE_PATH) + " --catalogue " + (m_dir / "levels.plist").string() +
                                " --maps " + m_dir.string() + " --out " + getRecordPath() + " 2>/dev/null >/dev/null";
    // The raw status is enough here: it is 0 only when the program ran and exited with 0.
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(getRecordPath()));
}

} // namespace
} // namespace maze
