// audio_measure: prints a markdown table of every shipped sound and piece, decoded through
// SDL_mixer as the game decodes it, with the volume the game plays it at.
//   audio_measure RESOURCES_DIR
#include "Analysis.h"

#include "assets/sounds/SoundLevels.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace audiogen;

namespace {

// Decodes the files listed in kSoundLevels and prints one table row of measurements for each. The
// dummy mixer opened in main fixes the format that decode reads, so it has to be open before the
// first file is loaded. A file that yields no samples gets a short row and turns the exit status
// to 1, while the rest are still measured.
constexpr int kRate = 44100;

// Relies on the mixer converting the file to the format main opened: alen counts bytes, so half of
// it is the number of 16-bit mono samples. Returns an empty vector when loading fails, which main
// reports as undecodable.
std::vector<float> decode(const fs::path& path) {
    Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
    if (!chunk) return {};
    std::vector<float> samples(chunk->alen / 2);
    const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
    // Dividing by 32768 maps the full range to -1 up to just under 1; 16384 becomes 0.5.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = pcm[i] / 32768.0f;
    Mix_FreeChunk(chunk);
    return samples;
}

const char* familyName(SoundFamily family) {
    switch (family) {
    case SoundFamily::Feedback: return "feedback";
    case SoundFamily::Event: return "event";
    case SoundFamily::Voice: return "voice";
    case SoundFamily::Background: return "background";
    case SoundFamily::Music: return "music";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: audio_measure RESOURCES_DIR\n");
        return 2;
    }
    // The last argument 0 keeps a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024) != 0) {
        std::fprintf(stderr, "audio_measure: cannot open the mixer (%s)\n", SDL_GetError());
        return 1;
    }
    Mix_Init(MIX_INIT_MP3);
    const fs::path resources = argv[1];
    std::printf("| file | family | s | peak dBFS | LUFS file | volume | LUFS played | DC dBFS | first | last | "
                "loss HP500 dB | energy > 8 kHz | join / largest step |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    int status = 0;
    for (const SoundLevel& level : kSoundLevels) {
        std::string file = level.file;
        fs::path path = resources / (level.family == SoundFamily::Music ? "music" : "sounds") / file;
        std::vector<float> s = decode(path);
        // Must come before the row below, since front() and back() need at least one sample.
        if (s.empty()) {
            std::printf("| %s | cannot decode | | | | | | | | | | | |\n", level.file);
            status = 1;
            continue;
        }
        double loudness = soundingLoudness(s, kRate);
        bool loop = level.family == SoundFamily::Music || file == "speedup.wav";
        char join[64] = "";
        // For a one-shot sound join stays an empty string, so its last column is blank.
        if (loop) std::snprintf(join, sizeof join, "%.4f / %.4f", joinStep(s), largestStep(s));
        std::printf("| %s | %s | %.2f | %.1f | %.1f | %.2f | %.1f | %.0f | %.4f | %.4f | %.1f | %.1f %% | %s |\n", level.file,
                    familyName(level.family), s.size() / double(kRate), peakDb(s), loudness, level.volume,
                    loudness + toDb(std::min(1.0f, level.volume)), dcDb(s), s.front(), s.back(),
                    highPassLoss(s, kRate, 500.0), 100.0 * energyAbove(s, kRate, 8000.0), join);
    }
    Mix_CloseAudio();
    SDL_Quit();
    return status;
}
