// The step recorder and the record files: winning-record lookup, the store round trip, bad files.
#include "maze/StepManager.h"

#include "maze/LevelsManager.h"

#include "engine/data/FileUtils.h"
#include "engine/data/PropertyList.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using hop::Value;
using hop::ValueVector;

namespace {

// Checks how recorded maze steps are stored in property list files and found again. A step is a
// [position, direction] list, a record is a [flag, steps] list, and a file maps level numbers,
// written as strings, to lists of records; the builders here make both input and expected values.
// The fixture points the shared file utilities at a scratch folder before it uses the StepManager
// singleton, whose recording outlives a test. The last test runs without the fixture and reads the
// shipped records.
Value step(int position, int direction) { return Value(ValueVector{Value(position), Value(direction)}); }
Value record(int flag, ValueVector steps) { return Value(ValueVector{Value(flag), Value(std::move(steps))}); }

class StepManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir / "res");
        fs::create_directories(m_dir / "data");
        hop::FileUtils::getInstance().setResourceRoot((m_dir / "res").string());
        hop::FileUtils::getInstance().setSearchPaths({});
        hop::FileUtils::getInstance().setWritablePath((m_dir / "data").string());
        // The manager is a singleton, so steps from an earlier test may still be recorded. A store
        // empties them only when the write succeeds, so the folders and the writable path have to
        // be set up first.
        StepManager::getInstance()->setLevelStep(999, 0);  // empties the recording
        // The store above may have written this file; without it a test starts with no stored
        // records.
        fs::remove(m_dir / "data" / "steps");
    }
    void writeRecords(const fs::path& path, const hop::ValueMap& records) {
        ASSERT_TRUE(hop::writePropertyListFile(Value(records), path.string()));
    }

    // Must stay declared before m_dir, which is initialised from its path: members are built in
    // declaration order.
    hop::test::ScratchFolder m_scratch;
    const fs::path m_dir{m_scratch.path()};  // the scratch folder
};

TEST_F(StepManagerTest, TheFirstWinningRecordOfTheLevelIsReturned) {
    // Level 17 has a losing record in front of two winning ones, so the expected steps are those
    // of its second record, not of the first or the last.
    writeRecords(m_dir / "res" / "levelpromp",
                 {{"17", Value(ValueVector{record(0, {step(9, 4)}), record(1, {step(3, 4), step(3, 3)}),
                                           record(1, {step(5, 4)})})},
                  {"2", Value(ValueVector{record(0, {step(1, 4)})})},
                  {"3", Value("not a list")}});
    StepManager* steps = StepManager::getInstance();
    EXPECT_EQ(steps->getLevelPromptSteps(17), (ValueVector{step(3, 4), step(3, 3)}));
    EXPECT_EQ(steps->atVectorValue(17).size(), 3u);
    EXPECT_TRUE(steps->getLevelPromptSteps(2).empty());   // no winning record
    EXPECT_TRUE(steps->getLevelPromptSteps(3).empty());   // a list of the wrong type
    EXPECT_TRUE(steps->getLevelPromptSteps(4).empty());   // no list
    EXPECT_TRUE(steps->getLevelPromptSteps(-17).empty()); // keys are written without sign
}

TEST_F(StepManagerTest, MissingOrBrokenRecordFilesGiveNoSteps) {
    StepManager* steps = StepManager::getInstance();
    EXPECT_TRUE(steps->getLevelPromptSteps(0).empty());
    // The temporary stream closes at the end of the statement, so this cut-off text is on disk
    // before the next read.
    std::ofstream(m_dir / "res" / "levelpromp") << "<plist><dict><key>0</key>";
    EXPECT_TRUE(steps->getLevelPromptSteps(0).empty());
    std::ofstream(m_dir / "res" / "levelpromp") << "<plist><array/></plist>";
    EXPECT_TRUE(steps->getLevelPromptSteps(0).empty());
    EXPECT_TRUE(steps->getLevelWinSteps(0).empty());
}

TEST_F(StepManagerTest, StoringKeepsOtherLevelsAndReplacesTheLevelsRecords) {
    const fs::path file = m_dir / "data" / "steps";
    writeRecords(file, {{"5", Value(ValueVector{record(1, {step(0, 4)}), record(0, {step(1, 4)})})},
                        {"6", Value(ValueVector{record(1, {step(7, 4), step(7, 0)})})}});
    StepManager* steps = StepManager::getInstance();
    steps->setStep(3, 4);
    steps->setStep(3, 3);
    steps->setLevelStep(5, 1);
    EXPECT_TRUE(steps->getRecording().empty());

    Value stored = hop::readPropertyListFile(file.string());
    ASSERT_EQ(stored.getType(), Value::Type::Map);
    const hop::ValueMap& map = stored.asValueMap();
    EXPECT_EQ(map.at("5"), Value(ValueVector{record(1, {step(3, 4), step(3, 3)})}));
    EXPECT_EQ(map.at("6"), Value(ValueVector{record(1, {step(7, 4), step(7, 0)})}));
    EXPECT_EQ(steps->getLevelWinSteps(5), (ValueVector{step(3, 4), step(3, 3)}));
    EXPECT_EQ(steps->getLevelWinSteps(6, file.string()), (ValueVector{step(7, 4), step(7, 0)}));

    steps->setStep(8, 4);
    steps->setLevelStep(5, 0);  // a losing record replaces the winning one
    EXPECT_TRUE(steps->getLevelWinSteps(5).empty());
    EXPECT_EQ(steps->atVectorValue(5), (ValueVector{record(0, {step(8, 4)})}));
}

TEST_F(StepManagerTest, AStartStepBeginsANewAttempt) {
    StepManager* steps = StepManager::getInstance();
    steps->setStep(4, 4);
    steps->setStep(4, 0);
    steps->setStep(9, 2);
    EXPECT_EQ(steps->getRecording(), (ValueVector{step(4, 4), step(4, 0), step(9, 2)}));
    // Direction 4 drops the three steps recorded so far. The step (9, 2) was appended although its
    // position had changed, so only the direction decides.
    steps->setStep(12, 4);
    steps->setStep(12, 3);
    EXPECT_EQ(steps->getRecording(), (ValueVector{step(12, 4), step(12, 3)}));
}

TEST_F(StepManagerTest, AFailedStoreKeepsTheRecording) {
    // The inner folder keeps this one from being empty, so it can be neither opened as a file nor
    // deleted by a plain remove.
    fs::create_directories(m_dir / "data" / "steps" / "in-the-way");  // a folder where the file goes
    StepManager* steps = StepManager::getInstance();
    steps->setStep(2, 4);
    steps->setLevelStep(1, 1);
    EXPECT_EQ(steps->getRecording(), (ValueVector{step(2, 4)}));
    fs::remove_all(m_dir / "data" / "steps");
    // No step is recorded again: the retry stores what the failed attempt kept.
    steps->setLevelStep(1, 1);
    EXPECT_EQ(steps->getLevelWinSteps(1), (ValueVector{step(2, 4)}));
}

TEST(ShippedRecords, EveryLevelHasAWinningRecordThatStartsWithAStartStep) {
    hop::FileUtils::getInstance().setResourceRoot(HOP_RESOURCE_DIR);
    hop::FileUtils::getInstance().setSearchPaths({"maps"});
    ASSERT_TRUE(LevelsManager::getInstance()->init("levels.plist"));
    StepManager* steps = StepManager::getInstance();
    for (int level = 0; level < LevelsManager::getInstance()->getMaxLevels(); ++level) {
        ValueVector record = steps->getLevelPromptSteps(level);
        // A start step and at least one move are required; stopping here also keeps record[0]
        // below from reading an empty list.
        ASSERT_GE(record.size(), 2u) << level;
        EXPECT_EQ(record[0].asValueVector()[1].asInt(), 4) << level;
    }
}

}  // namespace
