// The generated levels can be made again: tools/mazegen/levels.txt records the seed and the round
// that made each one, and `mazegen --replay` rebuilds a level from it byte for byte.
#include "tools/mazesolve/MazeRecords.h"

#include "engine/data/PropertyList.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/wait.h>  // WEXITSTATUS

namespace maze {
namespace {

const std::filesystem::path kSourceDir(HOP_SOURCE_DIR);
// Built from kSourceDir, so it has to stay below it: constants in one file are initialised in the
// order they are written.
const std::filesystem::path kRecordPath = kSourceDir / "tools" / "mazegen" / "levels.txt";
// A generated level that is quick to make again (a set piece made in its third round: under a
// minute on two workers).
constexpr int kReplayedLevel = 54;
constexpr int kFirstGenerated = 34; // levels 0-33 are kept as they were, never generated

// Reads in binary so that no line ending is translated, which a byte for byte comparison needs. A
// file that cannot be opened gives an empty string and no error.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MazeRegenerationTest : public ::testing::Test {
protected:
    // Runs mazegen with the arguments; returns its exit status, its messages in m_errors.
    int run(const std::string& arguments) {
        const std::filesystem::path errors = m_dir / "errors.txt";
        // The shell sends the error stream to a file that each run starts afresh, so m_errors
        // holds the messages of the latest run only.
        const std::string command = std::string(MAZEGEN_PATH) + " " + arguments + " 2>" + errors.string();
        const int status = std::system(command.c_str());
        m_errors = readText(errors);
        // std::system returns a wait status, not the exit code, and the code can be read only
        // after a normal exit. A run ended by a signal gives -1, which matches neither the 0 nor
        // the 1 the tests ask for.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Builds the arguments for remaking one level and comparing it with the map under assets.
    // Taking assets as a parameter lets a test point the same check at an altered copy.
    std::string replayCheck(const std::filesystem::path& assets, const std::filesystem::path& record, int level) {
        return "--out " + assets.string() + " --replay " + record.string() + " --only " + std::to_string(level) +
               " --check --threads 2";
    }

    hop::test::ScratchFolder m_scratch;
    // Initialised from m_scratch, so it must be declared after it.
    const std::filesystem::path m_dir{m_scratch.path()};
    std::string m_errors;
};

TEST_F(MazeRegenerationTest, TheRecordListsEveryGeneratedLevelOnceInOrder) {
    const size_t levels =
        readLevelCatalogue(hop::readPropertyListFile((kSourceDir / "assets" / "levels.plist").string())).size();
    ASSERT_GT(levels, static_cast<size_t>(kFirstGenerated));
    std::istringstream lines(readText(kRecordPath));
    std::string line;
    int seeds = 0;
    // The level number the next line must carry. It starts at the first generated level and ends
    // one past the last.
    int expected = kFirstGenerated;
    while (std::getline(lines, line)) {
        int level = -1;
        int round = -1;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Searching back from position 0 can match only at the start of the line, so this is a
        // prefix test.
        if (line.rfind("seed ", 0) == 0) {
            ++seeds;
        } else {
            ASSERT_EQ(std::sscanf(line.c_str(), "level %d round %d", &level, &round), 2) << line;
            EXPECT_EQ(level, expected) << line;
            EXPECT_GE(round, 0) << line;
            // Taken from the line just read rather than counted up, so a gap is reported once: if
            // 36 follows 34, that line fails and 37 is expected next.
            expected = level + 1;
        }
    }
    EXPECT_EQ(seeds, 1);
    // One past the last level equals the number of levels, so this fails when lines are missing at
    // the end: with 120 levels the last line must be for level 119.
    EXPECT_EQ(expected, static_cast<int>(levels));
}

TEST_F(MazeRegenerationTest, ReplayMakesTheShippedBytesAgainAndSeesAChangedMap) {
    // The unchanged map has to pass first, or the failure expected further down would say nothing
    // about the edit.
    ASSERT_EQ(run(replayCheck(kSourceDir / "assets", kRecordPath, kReplayedLevel)), 0) << m_errors;
    EXPECT_NE(m_errors.find("made again byte for byte"), std::string::npos) << m_errors;

    // The same level against a shipped map that was edited by hand: the check must fail.
    const std::filesystem::path assets = m_dir / "assets";
    std::filesystem::create_directories(assets);
    // The edit is made in a scratch copy, so the source tree keeps its own maps.
    std::filesystem::copy(kSourceDir / "assets" / "maps", assets / "maps", std::filesystem::copy_options::recursive);
    const std::filesystem::path edited = assets / "maps" / getShippedMapName(kReplayedLevel);
    // The next level's map stands in for the edit: a proper map file, but the wrong one for this
    // level. The target already exists from the copy above, so overwriting must be allowed
    // explicitly.
    std::filesystem::copy_file(assets / "maps" / getShippedMapName(kReplayedLevel + 1), edited,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(run(replayCheck(assets, kRecordPath, kReplayedLevel)), 1);
    EXPECT_NE(m_errors.find("differs"), std::string::npos) << m_errors;
    // The edited file must still equal its neighbour, which shows that the check reported the
    // difference without writing the remade map over it.
    EXPECT_EQ(readText(edited), readText(assets / "maps" / getShippedMapName(kReplayedLevel + 1))) << "--check wrote";
}

TEST_F(MazeRegenerationTest, DamagedRecordsAreRefusedBeforeAnythingIsMade) {
    // The message is a fragment that must appear in the error output, so a record refused for some
    // other reason does not pass.
    struct RecordCase {
        const char* what;
        const char* text;
        const char* message;
    } cases[] = {
        {"no seed", "level 40 round 0\n", "names no seed"},
        {"a stray line", "seed 1\nlevel 40 round 0\nlevels 41\n", "line 3"},
        {"levels out of order", "seed 1\nlevel 41 round 0\nlevel 40 round 0\n", "line 3"},
        {"a negative round", "seed 1\nlevel 40 round -2\n", "line 2"},
        {"a kept level", "seed 1\nlevel 3 round 0\n", "kept or past the last"},
        {"a level past the last", "seed 1\nlevel 400 round 0\n", "kept or past the last"},
    };
    for (const RecordCase& c : cases) {
        const std::filesystem::path record = m_dir / "levels.txt";
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // mazegen starts. Truncating clears the text of the case before.
        std::ofstream(record, std::ios::trunc) << c.text;
        EXPECT_EQ(run("--out " + (kSourceDir / "assets").string() + " --replay " + record.string() + " --check"), 1)
            << c.what;
        EXPECT_NE(m_errors.find(c.message), std::string::npos) << c.what << ": " << m_errors;
    }
    EXPECT_NE(run("--out " + (kSourceDir / "assets").string() + " --check"), 0) << "--check without a record";
}

} // namespace
} // namespace maze
