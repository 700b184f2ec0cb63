// Reads the text recipes of sounds (.sfx) and music (.music) into renderable descriptions.
#include "Recipe.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace audiogen {
namespace {

// Splits recipe text into lines of a word, arguments and key=value settings, builds a sound
// description from them and renders it. parseRecipe accepts any word; buildSoundRecipe checks
// words, keys and values, and stops at the first bad line with its number in the error.
// renderSound adds the tones to one buffer before it treats the mix as a whole. Numbers must use
// up their whole text, so "12x" and empty text are refused.
bool toNumber(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && !text.empty();
}

// Musical note names ("a4", "c#5") are accepted wherever a frequency is.
bool toFrequency(const std::string& text, double* hz) {
    // A plain number is tried first, and zero or a negative one is refused at once.
    if (toNumber(text, hz)) return *hz > 0.0;
    // Semitones above c, since the octave number changes at c: a is 9 and b is 11.
    static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (text.size() < 2) return false;
    char letter = text[0];
    if (letter < 'a' || letter > 'g') return false;
    int semitone = kSemitone[letter - 'a'];
    size_t pos = 1;
    // One accidental at most. A 'b' counts as a flat only when something follows it, as in "ab4".
    if (text[pos] == '#') { ++semitone; ++pos; }
    else if (text[pos] == 'b' && pos + 1 < text.size()) { --semitone; ++pos; }
    double octave;
    if (!toNumber(text.substr(pos), &octave)) return false;
    // "a4" gives 12 * 5 + 9 = 69, which is 440 Hz; "c#5" gives 12 * 6 + 1 = 73, about 554.4 Hz.
    int midi = static_cast<int>(12 * (octave + 1)) + semitone;
    *hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

}  // namespace

std::vector<RecipeLine> parseRecipe(const std::string& text) {
    std::vector<RecipeLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so an error names the line as an editor shows it.
        ++number;
        // A comment starts at a '#' that begins a word, so sharps like "c#5" stay notes.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
                raw.resize(i);
                break;
            }
        }
        std::istringstream words(raw);
        RecipeLine line;
        line.number = number;
        // Nothing is left on a blank or comment-only line, so it yields no entry.
        if (!(words >> line.word)) continue;
        std::string token;
        while (words >> token) {
            // Only the first '=' splits, so "a=b=c" has the key a and the value "b=c". A key given
            // twice keeps its last value.
            size_t eq = token.find('=');
            if (eq == std::string::npos) {
                line.arguments.push_back(token);
            } else {
                line.settings[token.substr(0, eq)] = token.substr(eq + 1);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Tone and echo lines append to the recipe passed in, so it should start out empty; the other
// words overwrite a single value.
bool buildSoundRecipe(const std::vector<RecipeLine>& lines, SoundRecipe* out, std::string* error) {
    auto fail = [&](const RecipeLine& line, const std::string& what) {
        *error = "line " + std::to_string(line.number) + ": " + what;
        return false;
    };
    uint32_t toneSeed = 1;
    for (const RecipeLine& line : lines) {
        // A missing argument fails in the same way as a malformed one, so each word needs only one
        // error.
        auto first = [&](double* v) {
            return !line.arguments.empty() && toNumber(line.arguments[0], v);
        };
        if (line.word == "length") {
            if (!first(&out->length) || out->length <= 0.0) return fail(line, "bad length");
        } else if (line.word == "peak") {
            if (!first(&out->peakDb)) return fail(line, "bad peak");
        } else if (line.word == "fade") {
            if (!first(&out->fade)) return fail(line, "bad fade");
        } else if (line.word == "loop") {
            out->loop = true;
        } else if (line.word == "echo") {
            SoundRecipe::Echo e{0.1, 0.3, 0.3};
            for (const auto& [key, value] : line.settings) {
                double v;
                if (!toNumber(value, &v)) return fail(line, "bad number for " + key);
                if (key == "delay") e.delay = v;
                else if (key == "feedback") e.feedback = v;
                else if (key == "wet") e.wet = v;
                else return fail(line, "unknown echo setting " + key);
            }
            out->echoes.push_back(e);
        } else if (line.word == "tone") {
            Tone t;
            // The counter moves on for every tone, even one that sets its own seed below, so
            // giving one tone a seed leaves the others' default seeds unchanged.
            t.seed = toneSeed++;
            bool endGiven = false;
            for (const auto& [key, value] : line.settings) {
                double v = 0.0;
                if (key == "wave") {
                    if (!parseWave(value, &t.wave)) return fail(line, "unknown wave " + value);
                    // A wave is a name, so it must skip the number parsing that the remaining keys
                    // go through.
                    continue;
                }
                if (key == "f" || key == "to") {
                    if (!toFrequency(value, &v)) return fail(line, "bad frequency " + value);
                } else if (!toNumber(value, &v)) {
                    return fail(line, "bad number for " + key);
                }
                if (key == "f") t.freqStart = v;
                else if (key == "to") { t.freqEnd = v; endGiven = true; }
                else if (key == "start") t.start = v;
                else if (key == "dur") t.duration = v;
                else if (key == "amp") t.amplitude = v;
                else if (key == "attack") t.attack = v;
                else if (key == "decay") t.decay = v;
                else if (key == "sustain") t.sustain = v;
                else if (key == "release") t.release = v;
                else if (key == "vibrato") t.vibratoRate = v;
                else if (key == "vibdepth") t.vibratoDepth = v;
                else if (key == "tremolo") t.tremoloRate = v;
                else if (key == "tremdepth") t.tremoloDepth = v;
                else if (key == "lowpass") t.lowpass = v;
                else if (key == "highpass") t.highpass = v;
                else if (key == "duty") t.duty = v;
                else if (key == "seed") t.seed = static_cast<uint32_t>(v);
                else return fail(line, "unknown tone setting " + key);
            }
            // Settled after the loop, so it does not matter whether "f" or "to" was read first.
            // With f=440 alone both ends are 440 and the pitch holds still.
            if (!endGiven) t.freqEnd = t.freqStart;
            out->tones.push_back(t);
        } else {
            return fail(line, "unknown word " + line.word);
        }
    }
    // No single line is to blame here, so the message carries no line number.
    if (out->tones.empty()) {
        *error = "no tone";
        return false;
    }
    return true;
}

std::vector<float> renderSound(const SoundRecipe& recipe) {
    Buffer buffer(recipe.length, recipe.loop);
    for (const Tone& t : recipe.tones) buffer.addTone(t);
    for (const auto& e : recipe.echoes) buffer.echo(e.delay, e.feedback, e.wet);
    // The peak is set after the echoes so that it covers what they add to the tones.
    buffer.normalise(recipe.peakDb);
    // A loop is left unfaded, as fading its ends would be heard as a dip at every turn.
    if (!recipe.loop) buffer.fadeEnds(recipe.fade);
    return buffer.samples();
}

}  // namespace audiogen
