// Encodes mono samples to an MP3 file with LAME, with the gapless tag so loops have no gap.
#pragma once

#include <string>
#include <vector>

namespace audiogen {

/// Writes `samples` (mono, -1..1) at `sampleRate` as a CBR MP3; false when encoding or writing fails.
bool writeMp3(const std::string& path, const std::vector<float>& samples, int sampleRate, int kbps);

}  // namespace audiogen
