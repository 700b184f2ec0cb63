// Measures of a rendered or decoded sound: loudness as the ear weighs it, peak, DC, joins, bands.
#include "Analysis.h"

#include <ebur128.h>  // the K-weighting filter and window energies of BS.1770

#include <algorithm>
#include <cmath>
#include <memory>

namespace audiogen {
namespace {

// Reduces a mono buffer to single figures in decibels, seconds or plain ratios, and scales a
// buffer to a loudness target. The gated loudness is the centre of it: normaliseLoudness takes its
// gain from it, and highPassLoss compares it before and after a filter. Silence shows as -200 in
// the level figures, and normaliseLoudness tests for that before it works out a gain.
constexpr double kPi = 3.14159265358979323846;
constexpr unsigned long kWindowMs = 50;
constexpr unsigned long kHopMs = 10;

// A second-order Butterworth high-pass (the audio cookbook's biquad), run over a copy.
std::vector<float> highPass(const std::vector<float>& samples, int sampleRate, double cutoff) {
    // The cutoff as an angle per sample; it must lie under half the sample rate, where the angle
    // reaches pi.
    const double w0 = 2.0 * kPi * cutoff / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * std::sqrt(0.5));
    const double c = std::cos(w0);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
    const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
    std::vector<float> out(samples.size());
    // The history starts at zero, as if silence came before, so a buffer that begins away from
    // zero is filtered as a step.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        double x = samples[i];
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value of each pair moves first; the other order would overwrite it before it
        // was kept.
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        out[i] = static_cast<float>(y);
    }
    return out;
}

double energy(const std::vector<float>& samples) {
    double e = 0.0;
    for (float s : samples) e += static_cast<double>(s) * s;
    return e;
}

}  // namespace

// The factor is 20 because the ratio is of amplitudes: 0.5 gives about -6.02 dB.
double toDb(double ratio) { return ratio > 0.0 ? 20.0 * std::log10(ratio) : -200.0; }

double soundingLoudness(const std::vector<float>& samples, int sampleRate) {
    if (samples.empty()) return -200.0;
    // ebur128_destroy wants the address of the pointer, so the deleter passes that of its own
    // parameter.
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(1, static_cast<unsigned long>(sampleRate), EBUR128_MODE_M),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    if (!state) return -200.0;
    const size_t hop = static_cast<size_t>(sampleRate) * kHopMs / 1000;
    const size_t window = static_cast<size_t>(sampleRate) * kWindowMs / 1000;
    // A sound shorter than one window is one window of its own length.
    const size_t span = std::min(window, samples.size());
    // The division rounds down, so a very short sound would ask for a window of 0 ms: 20 samples
    // at 44100 Hz are 0.45 ms and become 1.
    const unsigned long spanMs = std::max<unsigned long>(1, static_cast<unsigned long>(span * 1000 / sampleRate));
    std::vector<double> powers;
    size_t fed = 0;
    while (fed < samples.size()) {
        size_t count = std::min(hop, samples.size() - fed);
        ebur128_add_frames_float(state.get(), samples.data() + fed, count);
        fed += count;
        // No reading is taken before a whole window is in. At 44100 Hz a block is 441 samples and
        // a window 2205, so the first reading follows the fifth block; a shorter sound gets one
        // reading, after its last block.
        if (fed < span) continue;
        double lufs = 0.0;
        if (ebur128_loudness_window(state.get(), spanMs, &lufs) != EBUR128_SUCCESS) continue;
        // Loudness goes back to power, undoing the formula's -0.691 offset, because the gates
        // average power and not decibels. Digital silence reads as minus infinity and is dropped.
        if (std::isfinite(lufs)) powers.push_back(std::pow(10.0, (lufs + 0.691) / 10.0));
    }
    // Gives 0 when nothing passes the threshold, which the code below takes as silence.
    auto gatedMean = [&](double threshold) {
        double sum = 0.0;
        int n = 0;
        for (double p : powers) {
            if (p > threshold) { sum += p; ++n; }
        }
        return n ? sum / n : 0.0;
    };
    const double absolute = std::pow(10.0, (-70.0 + 0.691) / 10.0);
    double mean = gatedMean(absolute);
    if (mean <= 0.0) return -200.0;
    mean = gatedMean(mean * 0.1);  // relative gate: 10 LU under the absolute-gated mean
    return mean > 0.0 ? -0.691 + 10.0 * std::log10(mean) : -200.0;
}

double normaliseLoudness(std::vector<float>& samples, int sampleRate, double targetLufs, double ceilingDb) {
    const double loudness = soundingLoudness(samples, sampleRate);
    const double peak = peakDb(samples);
    if (loudness <= -200.0 || peak <= -200.0) return loudness;
    // The smaller gain wins. At -30 LUFS with a -6 dB peak, a target of -16 asks for 14 dB but a
    // ceiling of -1 allows 5, so 5 dB is applied and -25 returned.
    const double gainDb = std::min(targetLufs - loudness, ceilingDb - peak);
    const float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (float& s : samples) s *= gain;
    return loudness + gainDb;
}

double peakDb(const std::vector<float>& samples) {
    double p = 0.0;
    for (float s : samples) p = std::max(p, static_cast<double>(std::fabs(s)));
    return toDb(p);
}

double dcDb(const std::vector<float>& samples) {
    if (samples.empty()) return -200.0;
    double sum = 0.0;
    for (float s : samples) sum += s;
    // The sign is dropped before the logarithm: a mean of -0.01 gives -40 dB.
    return toDb(std::fabs(sum / static_cast<double>(samples.size())));
}

double largestStep(const std::vector<float>& samples) {
    double step = 0.0;
    for (size_t i = 1; i < samples.size(); ++i) {
        step = std::max(step, static_cast<double>(std::fabs(samples[i] - samples[i - 1])));
    }
    return step;
}

double joinStep(const std::vector<float>& samples) {
    return samples.empty() ? 0.0 : std::fabs(static_cast<double>(samples.front()) - samples.back());
}

double highPassLoss(const std::vector<float>& samples, int sampleRate, double cutoff) {
    // Positive when the filter takes loudness away; silence gives -200 on both sides and so 0.
    return soundingLoudness(samples, sampleRate) - soundingLoudness(highPass(samples, sampleRate, cutoff), sampleRate);
}

double loudestAt(const std::vector<float>& samples, int sampleRate) {
    // Blocks overlap by half, so a burst across one block's edge falls nearer the middle of the
    // next. The rate must be at least 200 for the half-block step to be above zero.
    const size_t block = static_cast<size_t>(sampleRate) / 100;
    double best = -1.0;
    size_t bestAt = 0;
    for (size_t at = 0; at + block <= samples.size(); at += block / 2) {
        double e = 0.0;
        for (size_t i = at; i < at + block; ++i) e += static_cast<double>(samples[i]) * samples[i];
        // Starting from -1 lets even a silent first block count, and the strict comparison keeps
        // the earliest of equal blocks.
        if (e > best) { best = e; bestAt = at; }
    }
    return (static_cast<double>(bestAt) + block / 2.0) / sampleRate;
}

double energyAbove(const std::vector<float>& samples, int sampleRate, double cutoff) {
    double total = energy(samples);
    return total > 0.0 ? energy(highPass(samples, sampleRate, cutoff)) / total : 0.0;
}

}  // namespace audiogen
