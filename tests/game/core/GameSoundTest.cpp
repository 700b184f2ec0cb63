// The game's sounds go out at the volumes of the one table of sound levels, looping where it says.
#include "core/GameSound.h"
#include "assets/sounds/SoundLevels.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/audio/AudioPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class GameSoundTest : public gametest::GameTest {
protected:
    static void SetUpTestSuite() {
        // The dummy driver mixes in real time with no sound card: played ids stay live a while.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(audio().open()) << "the dummy audio driver must open";
        audio().setEnable(true);
    }
    void TearDown() override {
        audio().stopAll();
        GameTest::TearDown();
    }
    static hop::AudioPlayer& audio() { return hop::AudioPlayer::getInstance(); }
};

TEST_F(GameSoundTest, EveryFileOfTheTablePlaysAtItsVolume) {
    for (const SoundLevel& level : kSoundLevels) {
        int id = GameSound::play(level.file);
        ASSERT_NE(id, hop::AudioPlayer::kInvalidId) << level.file;
        EXPECT_FLOAT_EQ(audio().getVolume(id), std::min(1.0f, level.volume)) << level.file;
        audio().stop(id);
    }
    EXPECT_FALSE(m_log.contains("not in the table"));
}

TEST_F(GameSoundTest, ALoopOfTheTableOutlastsItsFileAndAOneShotEnds) {
    // The speed-up hum is half a second long; the click under a tenth.
    int hum = GameSound::play("speedup.wav");
    int click = GameSound::play("btnclick.wav");
    ASSERT_NE(hum, hop::AudioPlayer::kInvalidId);
    ASSERT_NE(click, hop::AudioPlayer::kInvalidId);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio().getState(click) != hop::AudioPlayer::State::None && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(audio().getState(click), hop::AudioPlayer::State::None) << "a one-shot ends";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(audio().getState(hum), hop::AudioPlayer::State::Playing) << "the hum loops past its length";
}

TEST_F(GameSoundTest, AFileTheTableDoesNotKnowIsNamedInTheLog) {
    int id = GameSound::play("pickupgold.wav ");  // a stray space: not the table's name
    EXPECT_TRUE(m_log.contains("GameSound: [pickupgold.wav ] is not in the table of sound levels")) << "the log names it";
    audio().stop(id);
}

}  // namespace
