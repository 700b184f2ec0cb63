// Reads the text recipes of sounds (.sfx) and music (.music) into renderable descriptions.
#pragma once

#include "Synth.h"

#include <map>
#include <string>
#include <vector>

namespace audiogen {

/// One line of a recipe: a word and its key=value settings (bare words are kept in order).
struct RecipeLine {
    int number = 0;
    std::string word;
    std::map<std::string, std::string> settings;
    std::vector<std::string> arguments;
};

/// Splits a recipe text into lines, dropping comments (#) and blank lines.
std::vector<RecipeLine> parseRecipe(const std::string& text);

/// A sound effect: its length, tones and finishing.
struct SoundRecipe {
    double length = 0.3;
    double peakDb = -1.5;
    double fade = 0.004;
    bool loop = false;  // rendered circularly and left unfaded so it repeats without a gap
    std::vector<Tone> tones;
    struct Echo { double delay, feedback, wet; };
    std::vector<Echo> echoes;
};

/// Builds a sound recipe; false (with `error` set) on an unknown word, wave or setting.
bool buildSoundRecipe(const std::vector<RecipeLine>& lines, SoundRecipe* out, std::string* error);
/// Renders a sound recipe into finished samples.
std::vector<float> renderSound(const SoundRecipe& recipe);

}  // namespace audiogen
