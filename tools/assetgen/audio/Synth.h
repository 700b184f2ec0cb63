// Small deterministic synthesiser: oscillators, envelopes, filters and a sample buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiogen {

constexpr int kSampleRate = 44100;

/// Squares and saws are band-limited (drawn from their harmonics up to 20 kHz, so nothing folds
/// back from above the Nyquist rate), without DC, and kept centred by a 20 Hz high-pass.
enum class Wave { Sine, Triangle, Square, Saw, Noise, Pluck };

/// Parses "sine", "triangle", "square", "saw", "noise" or "pluck"; false for anything else.
bool parseWave(const std::string& name, Wave* wave);

/// A deterministic noise source (xorshift), so a rebuild gives the same bytes.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    /// Uniform in [-1, 1).
    float next();
    /// Uniform in [0, 1).
    float next01() { return (next() + 1.0f) * 0.5f; }

private:
    uint32_t m_state;
};

/// One voice of a sound: a wave swept from one frequency to another under an envelope.
struct Tone {
    Wave wave = Wave::Sine;
    double start = 0.0;        // seconds from the start of the sound
    double duration = 0.1;     // seconds of the voice, release included
    double freqStart = 440.0;
    double freqEnd = 440.0;    // the sweep is exponential from start to end
    double amplitude = 0.5;
    double attack = 0.005;
    double decay = 0.05;       // exponential-ish decay time constant after the attack
    double sustain = 0.0;      // level the decay falls to, 0..1
    double release = 0.02;     // linear fade at the end of the duration
    double vibratoRate = 0.0;  // Hz
    double vibratoDepth = 0.0; // semitones
    double tremoloRate = 0.0;  // Hz
    double tremoloDepth = 0.0; // 0..1
    double lowpass = 0.0;      // cut-off Hz, 0 = none
    double highpass = 0.0;     // cut-off Hz, 0 = none
    double duty = 0.5;         // square duty cycle
    uint32_t seed = 1;
};

/// A mono float buffer at kSampleRate. Rendering wraps around when `circular` is set, so music
/// whose notes ring past the end loops without a gap.
class Buffer {
public:
    explicit Buffer(double seconds, bool circular = false);

    /// Adds a voice. In a circular buffer a voice as long as the buffer runs all round it: its
    /// filters and phase carry over from the end into the start, so the loop joins cleanly
    /// (the voice should hold whole cycles of its waves and tremolo).
    void addTone(const Tone& tone);
    /// Adds another buffer's samples at an offset in seconds (wrapping when circular).
    void mix(const Buffer& other, double offsetSeconds, double gain);
    /// A feedback echo (delay in seconds), wrapping when circular.
    void echo(double delaySeconds, double feedback, double wet);
    /// Scales so the absolute peak is at `peakDb` dBFS (a silent buffer stays silent).
    void normalise(double peakDb);
    /// Fades the first and last `seconds` linearly, so the ends do not click.
    void fadeEnds(double seconds);

    std::vector<float>& samples() { return m_samples; }
    const std::vector<float>& samples() const { return m_samples; }
    double peak() const;

private:
    void add(long index, float value);

    std::vector<float> m_samples;
    bool m_circular;
};

/// Converts to 16-bit PCM with rounding and clipping.
std::vector<int16_t> toPcm16(const std::vector<float>& samples);
/// Writes a 16-bit mono RIFF WAVE file; false when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate);

}  // namespace audiogen
