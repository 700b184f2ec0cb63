// Small deterministic synthesiser: oscillators, envelopes, filters and a sample buffer.
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>

namespace audiogen {
namespace {

constexpr double kPi = 3.14159265358979323846;

double envelope(const Tone& t, double time) {
    if (time < 0.0 || time >= t.duration) return 0.0;
    double level;
    if (time < t.attack) {
        level = time / std::max(t.attack, 1e-6);
    } else {
        double since = time - t.attack;
        double fall = t.decay > 0.0 ? std::exp(-since / t.decay) : 0.0;
        level = t.sustain + (1.0 - t.sustain) * fall;
    }
    double releaseStart = t.duration - t.release;
    if (t.release > 0.0 && time > releaseStart) level *= (t.duration - time) / t.release;
    return level;
}

// One-pole filter coefficient for a cut-off frequency.
double onePole(double cutoff) { return 1.0 - std::exp(-2.0 * kPi * cutoff / kSampleRate); }

// The cut-off of the DC blocker on squares and saws: under anything a phone can play.
constexpr double kDcBlockHz = 20.0;

// Harmonics are drawn in full up to here and faded out by kHarmonicsEnd, so nothing reaches the
// Nyquist rate to fold back, and a sweep lets a harmonic in or out without a click.
constexpr double kHarmonicsFull = 16000.0;
constexpr double kHarmonicsEnd = 20000.0;

// A saw or a square drawn from its Fourier series (harmonics up to kHarmonicsEnd only), so it
// has no aliases. Both come without their DC term; the square's duty sets its harmonics.
class BandLimited {
public:
    BandLimited(Wave wave, double duty, double lowestHz) {
        const int most = static_cast<int>(kHarmonicsEnd / std::max(lowestHz, 1.0)) + 1;
        m_sine.resize(static_cast<size_t>(most) + 1);
        m_cosine.resize(static_cast<size_t>(most) + 1);
        for (int k = 1; k <= most; ++k) {
            if (wave == Wave::Saw) {
                // 2 phase - 1 = -(2 / pi) sum sin(k x) / k
                m_sine[static_cast<size_t>(k)] = -2.0 / (kPi * k);
            } else {
                // a +-1 pulse of duty d: sum (4 / (k pi)) sin(pi k d) cos(k x - pi k d)
                const double s = std::sin(kPi * k * duty);
                m_cosine[static_cast<size_t>(k)] = 4.0 / (kPi * k) * s * std::cos(kPi * k * duty);
                m_sine[static_cast<size_t>(k)] = 4.0 / (kPi * k) * s * s;
            }
        }
    }

    double at(double phase, double freq) const {
        const std::complex<double> step = std::polar(1.0, 2.0 * kPi * phase);
        std::complex<double> harmonic = step;
        double v = 0.0;
        const size_t most = m_sine.size() - 1;
        for (size_t k = 1; k <= most; ++k, harmonic *= step) {
            const double hz = freq * static_cast<double>(k);
            if (hz >= kHarmonicsEnd) break;
            const double fade = hz <= kHarmonicsFull ? 1.0 : (kHarmonicsEnd - hz) / (kHarmonicsEnd - kHarmonicsFull);
            v += fade * (m_sine[k] * harmonic.imag() + m_cosine[k] * harmonic.real());
        }
        return v;
    }

private:
    std::vector<double> m_sine, m_cosine;  // by harmonic: weights of sin(k x) and cos(k x)
};

void writeLe(FILE* f, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), f);
}

}  // namespace

bool parseWave(const std::string& name, Wave* wave) {
    static const struct { const char* name; Wave wave; } kWaves[] = {
        {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
        {"saw", Wave::Saw},   {"noise", Wave::Noise},       {"pluck", Wave::Pluck},
    };
    for (const auto& w : kWaves) {
        if (name == w.name) {
            *wave = w.wave;
            return true;
        }
    }
    return false;
}

float Noise::next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<float>(m_state >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

Buffer::Buffer(double seconds, bool circular)
    : m_samples(static_cast<size_t>(std::max(1.0, std::round(seconds * kSampleRate))), 0.0f),
      m_circular(circular) {}

void Buffer::add(long index, float value) {
    long n = static_cast<long>(m_samples.size());
    if (m_circular) {
        index %= n;
        if (index < 0) index += n;
    } else if (index < 0 || index >= n) {
        return;
    }
    m_samples[static_cast<size_t>(index)] += value;
}

void Buffer::addTone(const Tone& t) {
    Noise noise(t.seed);
    long first = static_cast<long>(std::lround(t.start * kSampleRate));
    long count = static_cast<long>(std::lround(t.duration * kSampleRate));
    if (count <= 0) return;
    double phase = 0.0;
    double low = 0.0, low2 = 0.0, highState = 0.0, dcState = 0.0;
    double aLow = t.lowpass > 0.0 ? onePole(t.lowpass) : 1.0;
    double aHigh = t.highpass > 0.0 ? onePole(t.highpass) : 0.0;
    // Squares and saws are drawn without DC, but an envelope over a 0.3-duty square still moves
    // its centre: a 20 Hz high-pass after the envelope keeps the voice centred as it settles.
    const bool blocked = t.wave == Wave::Square || t.wave == Wave::Saw;
    const double aDc = onePole(kDcBlockHz);
    // A voice that runs all round a loop is rendered once unheard first, so its filters and
    // phase come round to where the loop's end leaves them and the end joins the start.
    const bool wraps = m_circular && count >= static_cast<long>(m_samples.size());
    const long from = wraps ? -count : 0;
    const long tail = blocked && !wraps ? static_cast<long>(5.0 * kSampleRate / (2.0 * kPi * kDcBlockHz)) : 0;

    std::unique_ptr<BandLimited> bandLimited;
    if (blocked) {
        // Vibrato bends below the sweep's lowest note by its depth: room for those harmonics too.
        const double lowest = std::min(t.freqStart, t.freqEnd) * std::pow(2.0, -t.vibratoDepth / 12.0);
        bandLimited = std::make_unique<BandLimited>(t.wave, t.duty, lowest);
    }

    // Karplus-Strong pluck: a noise burst in a delay line, averaged each pass.
    std::vector<float> pluckLine;
    size_t pluckPos = 0;
    if (t.wave == Wave::Pluck) {
        size_t length = static_cast<size_t>(std::max(2.0, std::round(kSampleRate / t.freqStart)));
        pluckLine.resize(length);
        for (float& s : pluckLine) s = noise.next();
    }

    for (long i = from; i < count + tail; ++i) {
        const long k = i < 0 ? i + count : i;  // the unheard pass replays the voice's own times
        double out = 0.0;
        if (k < count) {
            double time = static_cast<double>(k) / kSampleRate;
            double progress = t.duration > 0.0 ? time / t.duration : 0.0;
            double freq = t.freqStart * std::pow(t.freqEnd / t.freqStart, progress);
            if (t.vibratoDepth > 0.0) {
                freq *= std::pow(2.0, t.vibratoDepth / 12.0 * std::sin(2.0 * kPi * t.vibratoRate * time));
            }
            phase += freq / kSampleRate;
            phase -= std::floor(phase);
            double v = 0.0;
            switch (t.wave) {
                case Wave::Sine: v = std::sin(2.0 * kPi * phase); break;
                case Wave::Triangle: v = 4.0 * std::fabs(phase - 0.5) - 1.0; break;
                case Wave::Square: v = 0.8 * bandLimited->at(phase, freq); break;
                case Wave::Saw: v = bandLimited->at(phase, freq); break;
                case Wave::Noise: v = noise.next(); break;
                case Wave::Pluck: {
                    size_t next = (pluckPos + 1) % pluckLine.size();
                    float value = pluckLine[pluckPos];
                    pluckLine[pluckPos] = 0.498f * (pluckLine[pluckPos] + pluckLine[next]);
                    pluckPos = next;
                    v = value;
                    break;
                }
            }
            low += aLow * (v - low);
            v = low;
            if (t.wave == Wave::Noise) {
                // Noise is flat up to 22 kHz: a second pole (12 dB an octave) keeps it from
                // hissing far above its cut-off.
                low2 += aLow * (v - low2);
                v = low2;
            }
            if (aHigh > 0.0) {
                highState += aHigh * (v - highState);
                v -= highState;
            }
            double gain = t.amplitude * envelope(t, time);
            if (t.tremoloDepth > 0.0) {
                gain *= 1.0 - t.tremoloDepth * 0.5 * (1.0 + std::sin(2.0 * kPi * t.tremoloRate * time));
            }
            out = v * gain;
        }
        if (blocked) {
            dcState += aDc * (out - dcState);
            out -= dcState;
        }
        if (i >= 0) add(first + i, static_cast<float>(out));
    }
}

void Buffer::mix(const Buffer& other, double offsetSeconds, double gain) {
    long offset = static_cast<long>(std::lround(offsetSeconds * kSampleRate));
    for (size_t i = 0; i < other.m_samples.size(); ++i) {
        add(offset + static_cast<long>(i), static_cast<float>(other.m_samples[i] * gain));
    }
}

void Buffer::echo(double delaySeconds, double feedback, double wet) {
    size_t delay = static_cast<size_t>(std::max(1.0, std::round(delaySeconds * kSampleRate)));
    size_t n = m_samples.size();
    std::vector<float> tail(n, 0.0f);
    // Two passes over a circular buffer let the echo of the end ring into the start.
    int passes = m_circular ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            size_t from;
            if (i >= delay) {
                from = i - delay;
            } else if (m_circular) {
                from = n - delay + i;
            } else {
                continue;
            }
            tail[i] = static_cast<float>((m_samples[from] + tail[from]) * feedback);
        }
    }
    for (size_t i = 0; i < n; ++i) m_samples[i] += static_cast<float>(tail[i] * wet);
}

double Buffer::peak() const {
    double p = 0.0;
    for (float s : m_samples) p = std::max(p, static_cast<double>(std::fabs(s)));
    return p;
}

void Buffer::normalise(double peakDb) {
    double p = peak();
    if (p <= 0.0) return;
    double target = std::pow(10.0, peakDb / 20.0);
    float scale = static_cast<float>(target / p);
    for (float& s : m_samples) s *= scale;
}

void Buffer::fadeEnds(double seconds) {
    size_t n = m_samples.size();
    size_t fade = std::min(n / 2, static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < fade; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(fade);
        m_samples[i] *= g;
        m_samples[n - 1 - i] *= g;
    }
}

std::vector<int16_t> toPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        double v = std::round(static_cast<double>(samples[i]) * 32767.0);
        pcm[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    return pcm;
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::vector<int16_t> pcm = toPcm16(samples);
    uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    writeLe(f, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    writeLe(f, 16, 4);
    writeLe(f, 1, 2);  // PCM
    writeLe(f, 1, 2);  // mono
    writeLe(f, static_cast<uint32_t>(sampleRate), 4);
    writeLe(f, static_cast<uint32_t>(sampleRate * 2), 4);
    writeLe(f, 2, 2);
    writeLe(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    writeLe(f, dataBytes, 4);
    for (int16_t s : pcm) writeLe(f, static_cast<uint16_t>(s), 2);
    bool ok = std::ferror(f) == 0;
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace audiogen
