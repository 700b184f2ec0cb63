// Composes a soft, loopable piece in a major key from a music recipe (.music).
#pragma once

#include "Recipe.h"

#include <string>
#include <vector>

namespace audiogen {

struct MusicRecipe {
    double tempo = 96.0;          // beats per minute, four beats a bar
    int bars = 16;
    int root = 60;                // MIDI note of the key's tonic
    std::vector<int> progression; // scale degree (0 = I) of each bar, cycled
    uint32_t seed = 1;
    double peakDb = -3.0;
    std::string output = "mp3";   // "mp3" or "wav"
    int sampleRate = kSampleRate; // the device's: a loop at another rate steps at its seam
    struct Part { bool on = false; Wave wave = Wave::Sine; double amp = 0.2; double density = 0.7;
                  std::vector<int> pattern; double step = 0.5; };
    Part pad, bass, arp, melody, drums;
    std::vector<SoundRecipe::Echo> echoes;
};

/// Builds a music recipe; false (with `error` set) on an unknown word or a bad value.
bool buildMusicRecipe(const std::vector<RecipeLine>& lines, MusicRecipe* out, std::string* error);
/// Renders the piece at kSampleRate; the end rings into the start, so it loops without a gap.
std::vector<float> renderMusic(const MusicRecipe& recipe);

}  // namespace audiogen
