// Composes a soft, loopable piece in a major key from a music recipe (.music).
#include "Composer.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace audiogen {
namespace {

// Turns parsed recipe lines into a MusicRecipe and renders that to samples. buildMusicRecipe
// overwrites the recipe's defaults line by line and stops at the first bad line; renderMusic
// depends on the tempo and bar ranges checked there and on the progression being filled. Rendering
// places the accompaniment bar by bar in one circular buffer, then the melody, then applies the
// echoes and sets the peak. The melody's choices come from seeded generators, so the same recipe
// gives the same notes.
const int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};

double midiToHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// MIDI note of a scale step (0 = tonic, 7 = tonic an octave up, negatives below).
int scaleNote(int root, int step) {
    // Division truncates towards zero, so negative steps are rounded down by hand to keep the
    // degree in 0..6. Step -1 gives octave -1 and degree 6, one semitone under the root.
    int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
    int degree = step - octave * 7;
    return root + 12 * octave + kMajorScale[degree];
}

// Case is ignored, so "IV" and "iv" name the same degree; whether the chord is major or minor
// follows from the scale notes stacked on it.
bool parseDegree(const std::string& roman, int* degree) {
    static const char* kNames[] = {"i", "ii", "iii", "iv", "v", "vi", "vii"};
    std::string lower;
    for (char c : roman) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < 7; ++i) {
        if (lower == kNames[i]) {
            *degree = i;
            return true;
        }
    }
    return false;
}

// The whole text must be the number: "12x" stops at the x and is refused, and so is empty text.
bool parseInt(const std::string& text, int* value) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (!end || *end != '\0' || text.empty()) return false;
    *value = static_cast<int>(v);
    return true;
}

bool parseDouble(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && !text.empty();
}

// Small deterministic generator for musical choices (same seed, same piece, on every platform).
class Chooser {
public:
    // Multiplying by an odd number modulo 2^32 is one to one, so different seeds stay different.
    explicit Chooser(uint32_t seed) : m_noise(seed * 2654435761u + 1u) {}
    // The remainder keeps the result below count even if a draw came out as exactly 1.
    int pick(int count) { return static_cast<int>(m_noise.next01() * count) % count; }
    bool chance(double p) { return m_noise.next01() < p; }

private:
    Noise m_noise;
};

// How one part of the band sounds: its envelope, vibrato and filter.
struct Voicing {
    double attack, decay, sustain, release;
    double vibratoRate, vibratoDepth;
    double lowpass;
};

// The values follow the field order of Voicing, so a field inserted there shifts the meaning of
// the numbers after it in all four parts.
const Voicing kPadVoicing{0.25, 1.2, 0.6, 0.4, 4.5, 0.06, 1800};
const Voicing kBassVoicing{0.01, 0.5, 0.3, 0.15, 0.0, 0.0, 700};
const Voicing kArpVoicing{0.003, 0.25, 0.0, 0.2, 0.0, 0.0, 3500};
const Voicing kMelodyVoicing{0.02, 0.4, 0.45, 0.12, 5.0, 0.1, 4000};

// One held note of a part.
Tone note(const Voicing& v, Wave wave, double start, double duration, int midi, double amplitude) {
    Tone t;
    t.wave = wave;
    t.start = start;
    t.duration = duration;
    // Equal ends hold the pitch steady.
    t.freqStart = t.freqEnd = midiToHz(midi);
    t.amplitude = amplitude;
    t.attack = v.attack;
    t.decay = v.decay;
    t.sustain = v.sustain;
    t.release = v.release;
    t.vibratoRate = v.vibratoRate;
    t.vibratoDepth = v.vibratoDepth;
    t.lowpass = v.lowpass;
    return t;
}

}  // namespace

// The recipe is filled as the lines are read, so after a failure it still holds the values from
// the lines before. A repeated tempo or seed line replaces the earlier one, while echo lines add
// up.
bool buildMusicRecipe(const std::vector<RecipeLine>& lines, MusicRecipe* out, std::string* error) {
    auto fail = [&](const RecipeLine& line, const std::string& what) {
        *error = "line " + std::to_string(line.number) + ": " + what;
        return false;
    };
    for (const RecipeLine& line : lines) {
        // A missing argument reads as empty text, which the number parsers and the output check
        // refuse, so the branches need no test of their own for it.
        const std::string arg = line.arguments.empty() ? "" : line.arguments[0];
        if (line.word == "tempo") {
            if (!parseDouble(arg, &out->tempo) || out->tempo < 30 || out->tempo > 240) return fail(line, "bad tempo");
        } else if (line.word == "bars") {
            if (!parseInt(arg, &out->bars) || out->bars < 1 || out->bars > 128) return fail(line, "bad bars");
        } else if (line.word == "root") {
            // The bass plays an octave below this root and the arp and melody an octave above, so
            // the notes reach well outside the range checked here.
            if (!parseInt(arg, &out->root) || out->root < 36 || out->root > 84) return fail(line, "bad root");
        } else if (line.word == "seed") {
            int s;
            if (!parseInt(arg, &s)) return fail(line, "bad seed");
            // A negative seed wraps to a large unsigned value and is as repeatable as any other.
            out->seed = static_cast<uint32_t>(s);
        } else if (line.word == "peak") {
            if (!parseDouble(arg, &out->peakDb)) return fail(line, "bad peak");
        } else if (line.word == "output") {
            if (arg != "mp3" && arg != "wav") return fail(line, "output is mp3 or wav");
            out->output = arg;
        } else if (line.word == "rate") {
            // Only the device's rate: the mixer converts another rate once, without wrapping the
            // conversion round the loop, and leaves a step at the seam.
            if (!parseInt(arg, &out->sampleRate) || out->sampleRate != kSampleRate)
                return fail(line, "rate is 44100, the device's");
        } else if (line.word == "progression") {
            // A second progression line replaces the first. One without chords leaves the list
            // empty, and the default at the end fills it.
            out->progression.clear();
            for (const std::string& r : line.arguments) {
                int d;
                if (!parseDegree(r, &d)) return fail(line, "bad chord " + r);
                out->progression.push_back(d);
            }
        } else if (line.word == "echo") {
            // Settings not given on the line keep these values.
            SoundRecipe::Echo e{0.3, 0.3, 0.25};
            for (const auto& [key, value] : line.settings) {
                double v;
                if (!parseDouble(value, &v)) return fail(line, "bad number for " + key);
                if (key == "delay") e.delay = v;
                else if (key == "feedback") e.feedback = v;
                else if (key == "wet") e.wet = v;
                else return fail(line, "unknown echo setting " + key);
            }
            out->echoes.push_back(e);
        } else if (line.word == "pad" || line.word == "bass" || line.word == "arp" ||
                   line.word == "melody" || line.word == "drums") {
            MusicRecipe::Part& part = line.word == "pad" ? out->pad
                                      : line.word == "bass" ? out->bass
                                      : line.word == "arp" ? out->arp
                                      : line.word == "melody" ? out->melody : out->drums;
            // Naming a part is enough to switch it on. Since part is a reference into the recipe,
            // a second line for the same part changes only the settings it names.
            part.on = true;
            for (const auto& [key, value] : line.settings) {
                if (key == "wave") {
                    if (!parseWave(value, &part.wave)) return fail(line, "unknown wave " + value);
                } else if (key == "pattern") {
                    part.pattern.clear();
                    std::istringstream items(value);
                    std::string item;
                    while (std::getline(items, item, ',')) {
                        int v;
                        // 0 to 8 covers three chord notes in three octaves, the way renderMusic
                        // splits the number.
                        if (!parseInt(item, &v) || v < 0 || v > 8) return fail(line, "bad pattern");
                        part.pattern.push_back(v);
                    }
                } else {
                    double v;
                    if (!parseDouble(value, &v)) return fail(line, "bad number for " + key);
                    if (key == "amp") part.amp = v;
                    else if (key == "density") part.density = v;
                    else if (key == "step") part.step = v;
                    else return fail(line, "unknown setting " + key);
                }
            }
        } else {
            return fail(line, "unknown word " + line.word);
        }
    }
    // I, V, vi, IV. The list must not stay empty, as renderMusic takes a remainder by its size.
    if (out->progression.empty()) out->progression = {0, 4, 5, 3};
    return true;
}

std::vector<float> renderMusic(const MusicRecipe& r) {
    const double beat = 60.0 / r.tempo;
    const double bar = 4.0 * beat;
    // The length is a whole number of bars, so the loop keeps the beat: at tempo 96 a beat is
    // 0.625 s, a bar 2.5 s and 16 bars 40 s.
    Buffer mix(r.bars * bar, /*circular=*/true);
    auto chordOf = [&](int b) { return r.progression[static_cast<size_t>(b) % r.progression.size()]; };

    for (int b = 0; b < r.bars; ++b) {
        const int degree = chordOf(b);
        const double t0 = b * bar;
        if (r.pad.on) {
            for (int k = 0; k < 3; ++k) {
                // Every other scale step from the degree makes a triad: degree 4 takes steps 4, 6
                // and 8, which are 7, 11 and 14 semitones above the root. The extra 0.35 s
                // overlaps the next bar's chord.
                mix.addTone(note(kPadVoicing, r.pad.wave, t0, bar + 0.35, scaleNote(r.root, degree + 2 * k), r.pad.amp));
            }
        }
        if (r.bass.on) {
            for (int half = 0; half < 2; ++half) {
                // Two notes a bar, on its first and third beats, each held a little under two
                // beats so that the second is heard as a new note.
                mix.addTone(note(kBassVoicing, r.bass.wave, t0 + half * 2.0 * beat, 1.9 * beat,
                                 scaleNote(r.root - 12, degree), r.bass.amp));
            }
        }
        if (r.arp.on) {
            std::vector<int> pattern = r.arp.pattern.empty() ? std::vector<int>{0, 1, 2, 1} : r.arp.pattern;
            // The arp step is in beats, so 0.5 gives 8 notes a bar. Rounding absorbs an inexact
            // value: 0.333 gives 12.01 and so 12.
            int steps = static_cast<int>(std::round(4.0 / r.arp.step));
            for (int s = 0; s < steps; ++s) {
                int tone = pattern[static_cast<size_t>(s) % pattern.size()];
                // The pattern number splits into a chord note and an octave: 5 has remainder 2 and
                // quotient 1, so it adds 4 + 7 scale steps, the chord's third note an octave up.
                Tone t = note(kArpVoicing, r.arp.wave, t0 + s * r.arp.step * beat, 0.9,
                              scaleNote(r.root + 12, degree + 2 * (tone % 3) + 7 * (tone / 3)), r.arp.amp);
                // Seeds differ between notes as long as a bar has at most 64 steps.
                t.seed = static_cast<uint32_t>(b * 64 + s + 1);
                mix.addTone(t);
            }
        }
        if (r.drums.on) {
            for (int k = 0; k < 4; ++k) {
                // The kick falls on the first and third beats and slides down in pitch; the hat
                // falls half a beat after each beat.
                if (k % 2 == 0) {
                    Tone kick;
                    kick.start = t0 + k * beat;
                    kick.duration = 0.25;
                    kick.freqStart = 110;
                    kick.freqEnd = 45;
                    kick.amplitude = r.drums.amp * 1.6;
                    kick.attack = 0.002;
                    kick.decay = 0.09;
                    kick.release = 0.05;
                    mix.addTone(kick);
                }
                Tone hat;
                hat.wave = Wave::Noise;
                hat.start = t0 + (k + 0.5) * beat;
                hat.duration = 0.06;
                hat.amplitude = r.drums.amp * 0.5;
                hat.attack = 0.001;
                hat.decay = 0.015;
                hat.release = 0.02;
                hat.highpass = 6000;
                // k stays below 4, so bars spaced 8 apart never share a seed.
                hat.seed = static_cast<uint32_t>(b * 8 + k + 7);
                mix.addTone(hat);
            }
        }
    }

    if (r.melody.on) {
        // Phrases of four bars in the form A A' B A: a bar's tune comes from a seed, so a repeated
        // bar repeats its contour, fitted to the chord of the bar it lands on.
        auto sourceBar = [&](int b) {
            // Phrases 0, 1 and 3 draw on source bars 0 to 3 and phrase 2 on bars 8 to 11. Bars 1,
            // 5 and 13 therefore share source bar 1, while bar 9 has its own.
            int phrase = (b / 4) % 4;
            int inPhrase = b % 4;
            int base = (phrase == 2) ? 8 : 0;
            return base + inPhrase;
        };
        for (int b = 0; b < r.bars; ++b) {
            const int degree = chordOf(b);
            // Marks the closing bar of the second and fourth phrases: bars 7 and 15 of 16, counted
            // from 0. The last test adds the final bar of a piece that ends on another full
            // phrase, such as bar 11 of 12.
            const bool cadence = (b % 4 == 3) && ((b / 4) % 4 == 1 || (b / 4) % 4 == 3 || b == r.bars - 1);
            // A fresh generator for each bar, seeded by its source bar, is what makes repeated
            // bars match; one generator for the whole piece would drift on.
            Chooser choose(r.seed * 977u + static_cast<uint32_t>(sourceBar(b)) * 131u);
            // Note lengths in beats. Each row adds up to 4 and a zero ends it; the test for the
            // last note below depends on that sum.
            static const double kRhythms[][5] = {
                {1, 1, 1, 1, 0}, {1.5, 0.5, 1, 1, 0}, {1, 0.5, 0.5, 2, 0}, {2, 1, 1, 0, 0}, {0.5, 0.5, 1, 2, 0},
            };
            const double* rhythm = kRhythms[choose.pick(5)];
            int step = 2 * choose.pick(3);  // start on a chord tone: 0, 2 or 4 above the chord root
            double at = 0.0;
            for (int n = 0; n < 5 && rhythm[n] > 0.0; ++n) {
                double length = rhythm[n];
                // Strong positions are beats 0 and 2 of the bar.
                bool strong = std::fmod(at, 2.0) < 1e-6;
                if (!strong) step += choose.pick(3) - 1;  // a step up, down or the same
                // Halves round away from zero, so an odd step snaps upwards: 3 becomes 4.
                if (strong) step = 2 * static_cast<int>(std::round(step / 2.0));  // snap to a chord tone
                // Folding by 2 keeps the step within 0..7 without undoing the snap, since an even
                // step stays even: 8 becomes 6, and -1 becomes 1.
                if (step > 7) step -= 2;
                if (step < 0) step += 2;
                bool last = at + length >= 4.0 - 1e-6;
                int pitch = scaleNote(r.root + 12, degree + step);
                if (cadence && last) pitch = scaleNote(r.root + 12, 0);  // phrase ends home
                // Every weak note takes one draw whatever the density, so changing the density
                // silences or restores notes but leaves the contour alone. Strong notes always
                // sound.
                bool rest = !strong && !choose.chance(r.melody.density);
                if (!rest) {
                    // At tempo 96 a one-beat note lasts 0.74 s against a beat of 0.625 s, so it
                    // runs slightly into the next.
                    mix.addTone(note(kMelodyVoicing, r.melody.wave, b * bar + at * beat,
                                     length * beat * 0.95 + 0.15, pitch, r.melody.amp));
                }
                at += length;
            }
        }
    }

    // The echoes come before the normalising so that the peak level takes in what they add.
    for (const auto& e : r.echoes) mix.echo(e.delay, e.feedback, e.wet);
    mix.normalise(r.peakDb);
    return mix.samples();
}

}  // namespace audiogen
