// Encodes mono samples to an MP3 file with LAME, with the gapless tag so loops have no gap.
#include "Mp3Writer.h"

#include <lame/lame.h>

#include <cstdio>
#include <memory>

namespace audiogen {

bool writeMp3(const std::string& path, const std::vector<float>& samples, int sampleRate, int kbps) {
    std::unique_ptr<lame_global_flags, decltype(&lame_close)> gf(lame_init(), &lame_close);
    if (!gf) return false;
    lame_set_num_channels(gf.get(), 1);
    lame_set_mode(gf.get(), MONO);
    lame_set_in_samplerate(gf.get(), sampleRate);
    lame_set_out_samplerate(gf.get(), sampleRate);
    lame_set_brate(gf.get(), kbps);
    lame_set_quality(gf.get(), 2);
    // The Info/LAME tag carries encoder delay and padding; decoders that honour it loop gaplessly.
    lame_set_bWriteVbrTag(gf.get(), 1);
    if (lame_init_params(gf.get()) < 0) return false;

    std::vector<unsigned char> out;
    std::vector<unsigned char> chunk(1 << 16);
    const size_t block = 4096;
    for (size_t at = 0; at < samples.size(); at += block) {
        int count = static_cast<int>(std::min(block, samples.size() - at));
        int bytes = lame_encode_buffer_ieee_float(gf.get(), samples.data() + at, nullptr, count,
                                                  chunk.data(), static_cast<int>(chunk.size()));
        if (bytes < 0) return false;
        out.insert(out.end(), chunk.begin(), chunk.begin() + bytes);
    }
    int bytes = lame_encode_flush(gf.get(), chunk.data(), static_cast<int>(chunk.size()));
    if (bytes < 0) return false;
    out.insert(out.end(), chunk.begin(), chunk.begin() + bytes);

    // LAME reserved the first frame for the tag; fill it in now that the totals are known.
    size_t tagBytes = lame_get_lametag_frame(gf.get(), chunk.data(), chunk.size());
    if (tagBytes > 0 && tagBytes <= out.size()) {
        std::copy(chunk.begin(), chunk.begin() + static_cast<long>(tagBytes), out.begin());
    }

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace audiogen
