// The audio player on SDL's disk driver: what reaches the output after play, pause-all, the switch.
#include "engine/audio/AudioPlayer.h"

#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using hop::AudioPlayer;

// A mono 16-bit PCM WAV of a sine tone, or of a steady level when `steady` is set.
// Written as NAME.wav in `dir`; returns the path.
std::string writeTone(const std::string& dir, const std::string& name, float seconds, float amplitude = 0.5f,
                      bool steady = false) {
    std::string path = dir + "/" + name + ".wav";
    const uint32_t rate = 44100;
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        float wave = steady ? 1.0f : std::sin(2.0f * 3.14159265f * 440.0f * i / rate);
        samples[i] = static_cast<int16_t>(amplitude * 32767.0f * wave);
    }
    auto u32 = [](std::FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [](std::FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite("RIFF", 1, 4, f);
    u32(f, 36 + frames * 2);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(f, 16);
    u16(f, 1);          // PCM
    u16(f, 1);          // mono
    u32(f, rate);
    u32(f, rate * 2);   // bytes per second
    u16(f, 2);          // block align
    u16(f, 16);         // bits per sample
    std::fwrite("data", 1, 4, f);
    u32(f, frames * 2);
    std::fwrite(samples.data(), 2, frames, f);
    std::fclose(f);
    return path;
}

class AudioPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The disk driver mixes in real time into a file: no sound card, and the mixer really runs.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        // What it mixes is heard through the mix observer; the file itself is never read.
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }

    void SetUp() override {
        m_tone = writeTone(m_scratch.path(), "tone", 1.0f);
        m_blip = writeTone(m_scratch.path(), "blip", 0.05f);
        player().setEnable(true);
        ASSERT_TRUE(player().open()) << "the disk audio driver must open";
        player().setMixObserver([this](const int16_t* samples, size_t count) {
            int peak = 0;
            for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
            ++m_buffers;
            if (peak > 100) ++m_loudBuffers;
        });
    }

    void TearDown() override {
        player().setMixObserver(nullptr);
        player().stopAll();
        player().setEnable(true);
    }

    static AudioPlayer& player() { return AudioPlayer::getInstance(); }

    // Waits until `count` more buffers were mixed (the output then reflects the calls before).
    void waitBuffers(int count) {
        int target = m_buffers.load() + count;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_buffers.load() < target && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GE(m_buffers.load(), target) << "the mixer stopped mixing";
    }

    // How many of the next `count` buffers carry sound.
    int loudBuffersAmongNext(int count) {
        waitBuffers(2);  // let calls made just before reach the mixer
        int before = m_loudBuffers.load();
        waitBuffers(count);
        return m_loudBuffers.load() - before;
    }

    void waitUntilGone(int id) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (player().getState(id) != AudioPlayer::State::None && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    hop::test::ScratchFolder m_scratch;
    std::string m_tone;  // a second of a looping tone
    std::string m_blip;  // a 0.05 s blip
    std::atomic<int> m_buffers{0};
    std::atomic<int> m_loudBuffers{0};
};


TEST_F(AudioPlayerTest, PlayIsHeardPauseAllSilencesResumeAllBringsItBack) {
    EXPECT_EQ(loudBuffersAmongNext(4), 0) << "silence before anything plays";
    int id = player().play(m_tone, true, 1.0f);
    ASSERT_GE(id, 0);
    EXPECT_EQ(player().getState(id), AudioPlayer::State::Playing);
    EXPECT_GT(loudBuffersAmongNext(4), 0);

    player().pauseAll();
    EXPECT_EQ(player().getState(id), AudioPlayer::State::Paused);
    EXPECT_EQ(loudBuffersAmongNext(6), 0) << "pause-all must silence the output";

    player().resumeAll();
    EXPECT_EQ(player().getState(id), AudioPlayer::State::Playing);
    EXPECT_GT(loudBuffersAmongNext(4), 0);
}

// A loop whose file starts at full level (as a piece whose end rings round into its start does)
// rises from silence over about 20 ms on its first pass and then runs at full level, pass after
// pass; a one-shot starts at its file's first sample.
TEST_F(AudioPlayerTest, LoopFadesInOnItsFirstPassOnly) {
    const std::string steady = writeTone(m_scratch.path(), "steady", 0.05f, 0.5f, true);  // 2205 frames at half scale
    const int level = static_cast<int>(0.5f * 32767.0f);
    std::mutex lock;
    std::vector<int16_t> heard;  // left channel of the output
    player().setMixObserver([&](const int16_t* samples, size_t count) {
        {
            std::lock_guard<std::mutex> guard(lock);
            for (size_t i = 0; i < count; i += 2) heard.push_back(samples[i]);
        }
        ++m_buffers;
    });
    struct Case { bool loop; const char* what; };
    for (const Case& c : {Case{true, "loop"}, Case{false, "one-shot"}}) {
        waitBuffers(2);
        {
            std::lock_guard<std::mutex> guard(lock);
            heard.clear();
        }
        int id = player().play(steady, c.loop, 1.0f);
        ASSERT_GE(id, 0) << c.what;
        waitBuffers(c.loop ? 10 : 4);  // a loop: over 0.2 s, four passes of the file
        player().stop(id);
        std::lock_guard<std::mutex> guard(lock);
        auto first = std::find_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; });
        ASSERT_NE(first, heard.end()) << c.what << " was not heard";
        const size_t start = static_cast<size_t>(first - heard.begin());
        if (!c.loop) {
            EXPECT_GE(*first, level * 95 / 100) << "a one-shot starts as its file does";
            continue;
        }
        EXPECT_LT(*first, level / 10) << "the loop's first frame rises from silence";
        auto full = std::find_if(first, heard.end(), [&](int16_t s) { return s >= level * 98 / 100; });
        ASSERT_NE(full, heard.end()) << "the loop never reached its level";
        const double riseMs = 1000.0 * static_cast<double>(full - first) / 44100.0;
        EXPECT_GT(riseMs, 15.0);
        EXPECT_LT(riseMs, 25.0);
        ASSERT_GT(heard.size(), start + 4 * 2205) << "four passes heard";
        int lowest = *std::min_element(full, first + 4 * 2205);
        EXPECT_GE(lowest, level * 98 / 100) << "the later passes are not faded again";
    }
}

TEST_F(AudioPlayerTest, SoundSwitchOffPlaysNothingAndIgnoresResume) {
    int music = player().play(m_tone, true, 0.5f);
    ASSERT_GE(music, 0);

    player().setEnable(false);
    EXPECT_FALSE(player().isEnable());
    EXPECT_EQ(player().getState(music), AudioPlayer::State::Paused) << "switching off pauses all";
    EXPECT_EQ(player().play(m_tone, false, 1.0f), AudioPlayer::kInvalidId);
    player().resume(music);
    player().resumeAll();
    EXPECT_EQ(player().getState(music), AudioPlayer::State::Paused) << "resume is ignored while off";
    EXPECT_EQ(loudBuffersAmongNext(6), 0);

    // Going to the background while off and coming back must not lose the music for later.
    player().pauseAll();
    player().resumeAll();
    player().setEnable(true);
    EXPECT_EQ(player().getState(music), AudioPlayer::State::Playing) << "switching on resumes it";
    EXPECT_GT(loudBuffersAmongNext(4), 0);
}

TEST_F(AudioPlayerTest, ResumeAllResumesExactlyWhatPauseAllPaused) {
    int kept = player().play(m_tone, true, 1.0f);
    int paused = player().play(m_tone, true, 1.0f);
    ASSERT_GE(kept, 0);
    ASSERT_GE(paused, 0);
    player().pause(paused);
    player().pauseAll();
    player().resumeAll();
    EXPECT_EQ(player().getState(kept), AudioPlayer::State::Playing);
    EXPECT_EQ(player().getState(paused), AudioPlayer::State::Paused) << "paused by hand before pause-all";

    // A second resume-all has nothing left to resume.
    player().pause(kept);
    player().resumeAll();
    EXPECT_EQ(player().getState(kept), AudioPlayer::State::Paused);
}

TEST_F(AudioPlayerTest, PausedSoundContinuesWhereItStopped) {
    int id = player().play(m_tone, false, 1.0f);  // one second, not looping
    ASSERT_GE(id, 0);
    waitBuffers(8);  // about 0.2 s of it
    player().pauseAll();
    waitBuffers(60);  // longer than what was left of the sound
    EXPECT_EQ(player().getState(id), AudioPlayer::State::Paused) << "a paused sound does not run out";
    player().resumeAll();
    EXPECT_EQ(player().getState(id), AudioPlayer::State::Playing);
    waitUntilGone(id);
    EXPECT_EQ(player().getState(id), AudioPlayer::State::None) << "it ends after the rest of it played";
}

TEST_F(AudioPlayerTest, InvalidAndFinishedIdsDoNothing) {
    for (int id : {AudioPlayer::kInvalidId, 123456}) {
        player().pause(id);
        player().resume(id);
        player().stop(id);
        player().setVolume(id, 0.5f);
        EXPECT_EQ(player().getState(id), AudioPlayer::State::None);
        EXPECT_EQ(player().getVolume(id), 0.0f);
    }
    int blip = player().play(m_blip, false, 1.0f);
    ASSERT_GE(blip, 0);
    waitUntilGone(blip);
    ASSERT_EQ(player().getState(blip), AudioPlayer::State::None);

    // A new sound may get the finished one's channel; the old id must not reach it.
    int tone = player().play(m_tone, true, 1.0f);
    ASSERT_GE(tone, 0);
    EXPECT_NE(tone, blip);
    player().stop(blip);
    player().pause(blip);
    EXPECT_EQ(player().getState(tone), AudioPlayer::State::Playing);
    player().stop(tone);
    EXPECT_EQ(player().getState(tone), AudioPlayer::State::None);
    player().stop(tone);  // twice is harmless
}

TEST_F(AudioPlayerTest, VolumesAreClampedAndZeroIsSilent) {
    struct Case { float given; float stored; };
    const Case cases[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const Case& c : cases) {
        int id = player().play(m_tone, true, c.given);
        ASSERT_GE(id, 0);
        EXPECT_FLOAT_EQ(player().getVolume(id), c.stored) << "play at " << c.given;
        player().setVolume(id, c.given);
        EXPECT_FLOAT_EQ(player().getVolume(id), c.stored) << "setVolume " << c.given;
        player().stop(id);
    }
    int quiet = player().play(m_tone, true, 0.0f);
    ASSERT_GE(quiet, 0);
    EXPECT_EQ(loudBuffersAmongNext(4), 0);
    player().setVolume(quiet, 1.0f);
    EXPECT_GT(loudBuffersAmongNext(4), 0);
}

TEST_F(AudioPlayerTest, OnTheSimulatedClockASoundHoldsItsChannelForItsLengthOfThatClock) {
    player().setSimulatedClock(true);
    hop::test::LogCapture log;
    // 32 channels: the blips (0.05 s) fill them all and the next play finds none, however much
    // real time passes, until the clock moves on.
    std::vector<int> ids;
    for (int i = 0; i < 32; ++i) ids.push_back(player().play(m_blip));
    for (int id : ids) EXPECT_NE(id, AudioPlayer::kInvalidId);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(player().getState(ids.front()), AudioPlayer::State::Playing) << "real time does not end it";
    EXPECT_EQ(player().play(m_blip), AudioPlayer::kInvalidId);
    EXPECT_EQ(log.countEqual("AudioPlayer: no free channel for [" + m_blip + "]"), 1);

    player().advanceClock(0.04f);
    EXPECT_EQ(player().getActiveCount(), 32) << "not over yet";
    player().pause(ids[5]);
    player().advanceClock(0.02f);
    EXPECT_EQ(player().getState(ids.front()), AudioPlayer::State::None);
    EXPECT_EQ(player().getState(ids[5]), AudioPlayer::State::Paused) << "a paused sound's clock stands still";
    EXPECT_EQ(player().getActiveCount(), 1);
    // Channels are handed out from the first free one: the same calls, the same channels.
    const int next = player().play(m_blip);
    EXPECT_NE(next, AudioPlayer::kInvalidId);
    const int loop = player().play(m_blip, true);
    player().advanceClock(10.0f);
    EXPECT_EQ(player().getState(next), AudioPlayer::State::None);
    EXPECT_EQ(player().getState(loop), AudioPlayer::State::Playing) << "a loop never runs out";
    player().stop(loop);
    player().setSimulatedClock(false);
}

TEST_F(AudioPlayerTest, UnreadableFilesReturnInvalidIdWithALogLine) {
    std::string broken = m_scratch.file("sound_broken.wav");
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    std::fputs("RIFF but not really a wave file", f);
    std::fclose(f);
    hop::test::LogCapture log;
    EXPECT_EQ(player().play("no_such_sound.wav"), AudioPlayer::kInvalidId);
    EXPECT_EQ(player().play(broken), AudioPlayer::kInvalidId);
    EXPECT_FALSE(player().preload(broken));
    const std::vector<std::string> lines = log.lines();
    auto logged = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("no_such_sound.wav"));
    EXPECT_TRUE(logged("_broken.wav"));
}

TEST_F(AudioPlayerTest, TheMenuMusicDecodesFromMp3AndIsHeard) {
    const std::string music = std::string(HOP_RESOURCE_DIR) + "/music/menubg.mp3";
    ASSERT_TRUE(player().preload(music)) << "SDL2_mixer must decode the shipped MP3 music";
    int id = player().play(music, true, 0.5f);
    ASSERT_GE(id, 0);
    EXPECT_GT(loudBuffersAmongNext(40), 0);
}

TEST_F(AudioPlayerTest, PreloadedAndUncachedFiles) {
    ASSERT_TRUE(player().preload(m_tone));
    int id = player().play(m_tone, true);
    ASSERT_GE(id, 0);
    player().uncache(m_tone);
    EXPECT_EQ(player().getState(id), AudioPlayer::State::None) << "uncaching stops what plays it";
    EXPECT_GE(player().play(m_tone), 0) << "and the file loads again on the next play";
}

}  // namespace
