// The 3D particle script: our small text format of emitters (see engine/scene3d/README.md), and its reader.
#pragma once

#include "engine/core/Types.h"

#include <string>
#include <vector>

namespace hop {

/// One key of a value over a particle's life: `time` from 0 (birth) to 1 (death).
struct ColourKey {
    float time = 0.0f;
    Color4F colour;
};
struct SizeKey {
    float time = 0.0f;
    float size = 1.0f;
};

/// What one emitter makes. Bursts come out at start; a rate emits while the duration lasts.
struct ParticleEmitterDesc {
    enum class Shape { Point, Sphere };
    enum class Blend { Additive, Alpha };

    std::string name;
    std::string texture;          ///< picture file of the billboards; empty: soft dots
    Blend blend = Blend::Additive;
    int quota = 100;              ///< most particles alive at once
    int burst = 0;                ///< particles emitted at once when the system starts
    float rate = 0.0f;            ///< particles per second while emitting
    float duration = 0.0f;        ///< seconds of rate emission; negative: forever
    float delay = 0.0f;           ///< seconds after start before this emitter begins
    Shape shape = Shape::Point;
    float radius = 0.0f;          ///< sphere radius (particles start inside it)
    float lifeMin = 1.0f, lifeMax = 1.0f;
    Vec3 velocity{0.0f};          ///< added to every particle's velocity
    float speedMin = 0.0f, speedMax = 0.0f;  ///< outward speed in a random direction
    Vec3 gravity{0.0f};
    float drag = 0.0f;            ///< share of the velocity lost per second (0..1 and up)
    std::vector<Color4F> palette;  ///< each particle is tinted by one of these, at random
    std::vector<ColourKey> colours;  ///< colour over life (white when empty)
    std::vector<SizeKey> sizes;      ///< billboard size over life (1 when empty)

    /// Colour and size at a life fraction, interpolated between keys.
    Color4F colourAt(float t) const;
    float sizeAt(float t) const;
    /// Whether the emitter stops by itself (no endless rate).
    bool isFinite() const { return rate <= 0.0f || duration >= 0.0f; }
};

struct ParticleScript {
    std::string name;
    std::vector<ParticleEmitterDesc> emitters;

    /// Bounds that keep a hostile script from asking for unbounded work.
    static constexpr int kMaxEmitters = 32;
    static constexpr int kMaxQuota = 10000;
    static constexpr int kMaxKeys = 32;
    static constexpr float kMaxRate = 10000.0f;
};

/// Reads a script from text; false with `error` ("line N: what") when it is not a valid script.
bool parseParticleScript(const std::string& text, ParticleScript& out, std::string& error);
/// Reads a script file found through the search paths; false, logged as
/// "ParticleScript: cannot read [file]: reason", when it cannot.
bool loadParticleScript(const std::string& file, ParticleScript& out, std::string* fullPath = nullptr);

/// The script of a file, read and parsed on first use and kept under its full path (so a game
/// that starts an explosion per smash parses the file once); null with loadParticleScript's log
/// line when it cannot be read, and nothing is kept then (a file that appears later is read).
/// `fullPath` receives the path it came from.
const ParticleScript* getCachedParticleScript(const std::string& file, std::string* fullPath = nullptr);
/// Forgets every kept script (a changed file is read again on next use).
void clearParticleScriptCache();

}  // namespace hop
