// Every shipped sound and music file decodes, and sounds meet the audio brief: short effects,
// peaks below -1 dBFS, no clicks at the ends, music between 30 and 60 seconds, loops that join,
// no DC, a phone's speaker carries them, and as played they sit at their family's loudness in
// the one table of sound levels the game plays them by.
#include "Analysis.h"

#include "assets/sounds/SoundLevels.h"
#include "tests/support/ScratchFolder.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

class AudioContent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
        Mix_Init(MIX_INIT_MP3);
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        SDL_Quit();
    }

    // Decodes a file into the device format (16-bit mono at 44.1 kHz); empty when it cannot.
    static std::vector<int16_t> decode(const fs::path& path) {
        Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
        if (!chunk) return {};
        std::vector<int16_t> samples(chunk->alen / 2);
        std::copy_n(reinterpret_cast<int16_t*>(chunk->abuf), samples.size(), samples.begin());
        Mix_FreeChunk(chunk);
        return samples;
    }
};

const fs::path kResources = HOP_RESOURCE_DIR;

// Every sound the game plays by name.
const std::set<std::string> kGameSounds = {
    "btnclick", "checkpoint", "drop", "fadeout", "hit", "jump", "pickupgold", "pickupheart", "plane",
    "rainbow", "rainbowin", "rainbowmodeok", "rainbowout", "speedup", "stoneflip", "stoneroll",
    "superjump", "vellox_failed", "vellox_sucess",
};

TEST_F(AudioContent, EveryGameSoundIsShortCleanAndBelowFullScale) {
    std::set<std::string> names = kGameSounds;
    for (const auto& entry : fs::directory_iterator(kResources / "sounds")) {
        if (entry.path().extension() == ".wav") names.insert(entry.path().stem().string());  // character voices too
    }
    for (const std::string& name : names) {
        fs::path path = kResources / "sounds" / (name + ".wav");
        ASSERT_TRUE(fs::exists(path)) << path;
        std::vector<int16_t> s = decode(path);
        ASSERT_FALSE(s.empty()) << path << ": " << Mix_GetError();
        double seconds = static_cast<double>(s.size()) / kRate;
        EXPECT_LE(seconds, 0.6 + 1e-6) << name;
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 3000) << name << " is nearly silent";
        EXPECT_LT(20.0 * std::log10(peak / 32768.0), -1.0) << name;
        if (name != "speedup") {  // the looped hum starts and ends mid-cycle on purpose
            EXPECT_LT(std::abs(s.front()), 300) << name << " clicks at the start";
            EXPECT_LT(std::abs(s.back()), 300) << name << " clicks at the end";
        }
    }
}

TEST_F(AudioContent, MusicDecodesAndLastsThirtyToSixtySeconds) {
    const char* pieces[] = {"menubg.mp3", "mainbg.mp3", "mainbg1.mp3"};
    for (const char* piece : pieces) {
        fs::path path = kResources / "music" / piece;
        ASSERT_TRUE(fs::exists(path)) << path;
        Mix_Music* music = Mix_LoadMUS(path.string().c_str());
        ASSERT_NE(music, nullptr) << piece << ": " << Mix_GetError();
        Mix_FreeMusic(music);
        std::vector<int16_t> s = decode(path);
        ASSERT_FALSE(s.empty()) << piece;
        double seconds = static_cast<double>(s.size()) / kRate;
        EXPECT_GE(seconds, 30.0) << piece;
        EXPECT_LE(seconds, 61.0) << piece;
    }
}

TEST_F(AudioContent, MazeLoopDecodesAndJoinsWithoutAJump) {
    fs::path path = kResources / "music" / "loop.wav";
    std::vector<int16_t> s = decode(path);
    ASSERT_GT(s.size(), static_cast<size_t>(10 * kRate)) << path;
    // At the seam the wave moves no more than it does elsewhere in the piece.
    int maxStep = 0;
    for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), maxStep);
}

// A decoded file as floats (-1..1), in the format of the suite's device.
std::vector<float> toFloat(const std::vector<int16_t>& pcm) {
    std::vector<float> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) out[i] = pcm[i] / 32768.0f;
    return out;
}

fs::path shippedPath(const SoundLevel& level) {
    return kResources / (level.family == SoundFamily::Music ? "music" : "sounds") / level.file;
}

// The table names every shipped file, and every line of it is shipped: neither the game nor the
// synthesiser can level a file the table forgot.
TEST_F(AudioContent, TheTableOfLevelsNamesEveryShippedFile) {
    std::set<std::string> inTable;
    for (const SoundLevel& level : kSoundLevels) {
        inTable.insert(level.file);
        EXPECT_TRUE(fs::exists(shippedPath(level))) << level.file << " is in the table but not shipped";
        EXPECT_GT(level.volume, 0.0f) << level.file;
        EXPECT_LE(level.volume, 1.0f) << level.file << ": the player clamps volumes above 1";
    }
    for (const char* folder : {"sounds", "music"}) {
        for (const auto& entry : fs::directory_iterator(kResources / folder)) {
            EXPECT_TRUE(inTable.count(entry.path().filename().string())) << entry.path() << " is not in the table";
        }
    }
    for (const std::string& name : kGameSounds) EXPECT_TRUE(inTable.count(name + ".wav")) << name;
}

// Every file as the game decodes it: no DC, no full-scale sample, one-shots that start and end
// at zero, loops whose end joins their start, and enough above 500 Hz for a phone's speaker.
TEST_F(AudioContent, EveryShippedFileIsCleanAndCarriesOnAPhone) {
    for (const SoundLevel& level : kSoundLevels) {
        SCOPED_TRACE(level.file);
        std::vector<int16_t> pcm = decode(shippedPath(level));
        ASSERT_FALSE(pcm.empty()) << Mix_GetError();
        std::vector<float> s = toFloat(pcm);
        EXPECT_LE(audiogen::dcDb(s), -50.0) << "DC offset";
        int peak = 0;
        for (int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LT(peak, 32767) << "a full-scale sample";
        EXPECT_LE(audiogen::peakDb(s), -1.0 + 0.05) << "above the -1 dBFS ceiling";
        if (level.loop) {
            EXPECT_LE(audiogen::joinStep(s), audiogen::largestStep(s)) << "the loop's end steps into its start";
        } else {
            EXPECT_EQ(pcm.front(), 0) << "clicks at the start";
            EXPECT_EQ(pcm.back(), 0) << "clicks at the end";
        }
        EXPECT_LE(audiogen::highPassLoss(s, kRate, 500.0), 7.0) << "a phone's speaker (500 Hz high-pass) loses it";
    }
}

// As played (the file's loudness plus the table's volume) each family sits at its level within
// 2 dB; events sit above the touch feedback, the background sounds under it, and the music 6 to
// 8 dB under it, so a jump is never lost in the beat.
TEST_F(AudioContent, FamiliesSitAtTheirLoudnessAsPlayed) {
    std::map<SoundFamily, std::vector<double>> played;
    for (const SoundLevel& level : kSoundLevels) {
        std::vector<float> s = toFloat(decode(shippedPath(level)));
        ASSERT_FALSE(s.empty()) << level.file;
        const double asPlayed = audiogen::soundingLoudness(s, kRate) + audiogen::toDb(level.volume);
        EXPECT_NEAR(asPlayed, soundFamilyLoudness(level.family), 2.0) << level.file << " as played";
        played[level.family].push_back(asPlayed);
    }
    auto mean = [&](SoundFamily family) {
        const std::vector<double>& v = played[family];
        double sum = 0.0;
        for (double x : v) sum += x;
        return v.empty() ? -200.0 : sum / static_cast<double>(v.size());
    };
    const double feedback = mean(SoundFamily::Feedback);
    EXPECT_GT(mean(SoundFamily::Event), feedback);
    EXPECT_LT(mean(SoundFamily::Background), feedback);
    EXPECT_GE(feedback - mean(SoundFamily::Music), 6.0);
    EXPECT_LE(feedback - mean(SoundFamily::Music), 8.0);
}

// The stone flip starts with the turn (the tap or the landing that turns the cell) and its clack,
// the loudest moment, lands on the turn's end.
TEST_F(AudioContent, StoneFlipClacksAtTheEndOfTheTurn) {
    std::vector<float> s = toFloat(decode(kResources / "sounds" / "stoneflip.wav"));
    ASSERT_GT(s.size(), static_cast<size_t>(kStoneFlipTurnSeconds * kRate));
    EXPECT_NEAR(audiogen::loudestAt(s, kRate), kStoneFlipTurnSeconds, 0.015) << "the clack";
    const std::vector<float> opening(s.begin(), s.begin() + kRate / 50);  // its first 20 ms
    EXPECT_GE(audiogen::peakDb(opening), audiogen::peakDb(s) - 12.0) << "nothing heard at the tap";
}

// The music as the game decodes it: SDL_mixer converts the whole file to the device's format
// (44.1 kHz stereo) once and loops the result, so the decoded end must run into the decoded start
// as smoothly as the samples around the seam run into each other.
class MusicAsPlayed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();  // as the game opens it
        Mix_Init(MIX_INIT_MP3);
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        SDL_Quit();
    }
};

TEST_F(MusicAsPlayed, EveryLoopJoinsWithoutAStep) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    ASSERT_EQ(frequency, kRate);
    ASSERT_EQ(channels, 2);
    for (const SoundLevel& level : kSoundLevels) {
        if (!level.loop) continue;
        SCOPED_TRACE(level.file);
        Mix_Chunk* chunk = Mix_LoadWAV(shippedPath(level).string().c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
        const size_t frames = chunk->alen / 4;
        ASSERT_GT(frames, static_cast<size_t>(kRate / 4));
        const size_t around = kRate / 100;  // 10 ms each side of the seam
        for (int c = 0; c < 2; ++c) {
            auto at = [&](size_t frame) { return static_cast<int>(pcm[(frame % frames) * 2 + c]); };
            int local = 0;
            for (size_t f = frames - around; f < frames + around; ++f) {
                if (f == frames - 1) continue;  // the seam itself
                local = std::max(local, std::abs(at(f + 1) - at(f)));
            }
            const int seam = std::abs(at(0) - at(frames - 1));
            EXPECT_LE(seam, local * 3 / 2 + 2) << "channel " << c << ": a step of " << seam
                                               << " at the seam against at most " << local << " around it";
        }
        Mix_FreeChunk(chunk);
    }
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Synthesising again from the same recipes gives the same bytes as the build.
TEST(AudioRebuild, IsByteIdentical) {
    hop::test::ScratchFolder scratch;
    const fs::path out = scratch.path();
    std::string cmd = std::string("\"") + ASSETGEN_AUDIO + "\" --source \"" + HOP_SOURCE_DIR + "/assets\" --out \"" +
                      out.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = fs::relative(entry.path(), out);
        ASSERT_TRUE(fs::exists(kResources / rel)) << rel;
        EXPECT_TRUE(readBytes(entry.path()) == readBytes(kResources / rel)) << rel << " differs from the build";
        ++compared;
    }
    EXPECT_GE(compared, static_cast<int>(kGameSounds.size()) + 4);
}

}  // namespace
