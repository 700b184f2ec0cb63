// assetgen_audio: synthesises every sound effect and music piece from the recipes in assets/.
//   assetgen_audio --source ASSETS_DIR --out RESOURCES_DIR
// Sounds: ASSETS_DIR/sounds/NAME.sfx -> RESOURCES_DIR/sounds/NAME.wav
// Music:  ASSETS_DIR/music/NAME.music -> RESOURCES_DIR/music/NAME.mp3 (or NAME.wav)
#include "Analysis.h"
#include "Composer.h"
#include "Mp3Writer.h"
#include "Recipe.h"

#include "assets/sounds/SoundLevels.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace audiogen;

namespace {

bool readText(const fs::path& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

// The highest peak a file may reach: a little headroom for the phone's own processing.
constexpr double kCeilingDb = -1.0;

// Levels a finished file to the loudness its family has in the game's table at the volume the
// game plays it at; a file the table does not know keeps the peak level of its recipe.
void levelToTable(const std::string& file, std::vector<float>& samples, int rate) {
    const SoundLevel* level = findSoundLevel(file.c_str());
    if (!level) {
        std::fprintf(stderr, "assetgen_audio: %s is not in the table of sound levels; left at its recipe's peak\n",
                     file.c_str());
        return;
    }
    const double target = soundFamilyLoudness(level->family) - toDb(std::min(1.0f, level->volume));
    const double reached = normaliseLoudness(samples, rate, target, kCeilingDb);
    if (reached < target - 0.05) {
        std::fprintf(stderr, "assetgen_audio: %s: the %.1f dBFS ceiling holds it at %.1f LUFS, %.1f under its level\n",
                     file.c_str(), kCeilingDb, reached, target - reached);
    }
}

// Files of one extension in a folder, sorted so the build order never depends on the file system.
std::vector<fs::path> listFiles(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool buildSounds(const fs::path& source, const fs::path& out) {
    fs::create_directories(out);
    bool ok = true;
    for (const fs::path& file : listFiles(source, ".sfx")) {
        std::string text, error;
        SoundRecipe recipe;
        if (!readText(file, &text) || !buildSoundRecipe(parseRecipe(text), &recipe, &error)) {
            std::fprintf(stderr, "assetgen_audio: %s: %s\n", file.string().c_str(),
                         error.empty() ? "cannot read" : error.c_str());
            ok = false;
            continue;
        }
        const std::string name = file.stem().string() + ".wav";
        fs::path target = out / name;
        std::vector<float> samples = renderSound(recipe);
        levelToTable(name, samples, kSampleRate);
        if (!writeWav(target.string(), samples, kSampleRate)) {
            std::fprintf(stderr, "assetgen_audio: cannot write %s\n", target.string().c_str());
            ok = false;
        }
    }
    return ok;
}

bool buildMusic(const fs::path& source, const fs::path& out) {
    fs::create_directories(out);
    bool ok = true;
    for (const fs::path& file : listFiles(source, ".music")) {
        std::string text, error;
        MusicRecipe recipe;
        if (!readText(file, &text) || !buildMusicRecipe(parseRecipe(text), &recipe, &error)) {
            std::fprintf(stderr, "assetgen_audio: %s: %s\n", file.string().c_str(),
                         error.empty() ? "cannot read" : error.c_str());
            ok = false;
            continue;
        }
        std::vector<float> samples = renderMusic(recipe);
        const int rate = recipe.sampleRate;
        const std::string name = file.stem().string() + "." + recipe.output;
        fs::path target = out / name;
        levelToTable(name, samples, rate);
        bool written = recipe.output == "mp3" ? writeMp3(target.string(), samples, rate, 96)
                                              : writeWav(target.string(), samples, rate);
        if (!written) {
            std::fprintf(stderr, "assetgen_audio: cannot write %s\n", target.string().c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path source, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--source") source = argv[i + 1];
        else if (flag == "--out") out = argv[i + 1];
    }
    if (source.empty() || out.empty()) {
        std::fprintf(stderr, "usage: assetgen_audio --source ASSETS_DIR --out RESOURCES_DIR\n");
        return 2;
    }
    bool ok = buildSounds(source / "sounds", out / "sounds");
    ok = buildMusic(source / "music", out / "music") && ok;
    return ok ? 0 : 1;
}
