// Fuzz entry for the 3D particle script reader: any bytes, never a crash, and what it accepts
// keeps within the script's bounds.
#include "engine/scene3d/ParticleScript.h"

#include "FuzzEntry.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {
bool finite(const hop::Color4F& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    hop::ParticleScript script;
    std::string error;
    // A refused text ends the run here, so the checks below see only scripts the reader accepted.
    if (!hop::parseParticleScript(text, script, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (script.emitters.empty() || int(script.emitters.size()) > hop::ParticleScript::kMaxEmitters) std::abort();
    for (const hop::ParticleEmitterDesc& e : script.emitters) {
        if (e.quota < 0 || e.quota > hop::ParticleScript::kMaxQuota || e.burst > e.quota) std::abort();
        // The rate test is written as a negated range because every comparison with NaN is false:
        // a NaN rate fails it and aborts, while "rate < 0 || rate > max" would let it through.
        if (!(e.rate >= 0 && e.rate <= hop::ParticleScript::kMaxRate) || !(e.lifeMax > 0)) std::abort();
        if (e.lifeMin > e.lifeMax || e.speedMin > e.speedMax || e.texture.find("..") != std::string::npos) std::abort();
        // Neighbours are compared from index 1, so a list of none or one passes, and so do two
        // colours with equal times.
        for (size_t i = 1; i < e.colours.size(); ++i) {
            if (e.colours[i].time < e.colours[i - 1].time) std::abort();
        }
        // Samples both ends and two points between, where blending could still yield a NaN or a
        // negative size.
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            if (!finite(e.colourAt(t)) || !std::isfinite(e.sizeAt(t)) || e.sizeAt(t) < 0) std::abort();
        }
    }
    return 0;
}
