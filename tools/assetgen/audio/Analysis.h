// Measures of a rendered or decoded sound: loudness as the ear weighs it, peak, DC, joins, bands.
#pragma once

#include <vector>

namespace audiogen {

/// Loudness in LUFS of a mono signal over its sounding part: the ITU BS.1770 K-weighting, in
/// 50 ms windows 10 ms apart that pass BS.1770's gates (-70 LUFS absolute, then 10 LU under the
/// mean of what passed). Short windows, so a 90 ms click is measured as fairly as a 30 s piece.
/// Returns -70 or less for silence (-200 when nothing at all sounds).
double soundingLoudness(const std::vector<float>& samples, int sampleRate);

/// The absolute peak in dBFS (-200 for silence).
double peakDb(const std::vector<float>& samples);
/// The mean (DC offset) in dBFS of its magnitude (-200 when it is exactly zero).
double dcDb(const std::vector<float>& samples);
/// The largest step between neighbouring samples, inside the buffer (the join not counted).
double largestStep(const std::vector<float>& samples);
/// The step from the last sample to the first, as a loop plays it.
double joinStep(const std::vector<float>& samples);
/// How much quieter (dB of sounding loudness) the sound is through a second-order high-pass at
/// `cutoff` Hz, the stand-in for a phone's small speaker.
double highPassLoss(const std::vector<float>& samples, int sampleRate, double cutoff);
/// The time in seconds of the centre of the loudest 10 ms block.
double loudestAt(const std::vector<float>& samples, int sampleRate);
/// The share of the signal's energy above `cutoff` Hz (0..1), through a second-order high-pass.
double energyAbove(const std::vector<float>& samples, int sampleRate, double cutoff);

/// Scales the samples to `targetLufs` of sounding loudness, but never past a peak of `ceilingDb`
/// dBFS; returns the loudness reached (below the target when the ceiling held it back).
double normaliseLoudness(std::vector<float>& samples, int sampleRate, double targetLufs, double ceilingDb);

/// Decibels of an amplitude ratio, with -200 for zero.
double toDb(double ratio);

}  // namespace audiogen
