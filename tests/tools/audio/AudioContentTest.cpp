// Every shipped sound and music file decodes, and sounds meet the audio brief: short effects,
// peaks below -1 dBFS, no clicks at the ends, music between 30 and 60 seconds.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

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

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Synthesising again from the same recipes gives the same bytes as the build.
TEST(AudioRebuild, IsByteIdentical) {
    fs::path out = fs::temp_directory_path() / ("hop_audio_rebuild_" + std::to_string(::getpid()));
    fs::remove_all(out);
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
    fs::remove_all(out);
}

}  // namespace
