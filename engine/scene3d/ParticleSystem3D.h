// A 3D particle system from a particle script: emitters of camera-facing billboards in world space.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/RenderCommands.h"
#include "engine/scene3d/ParticleScript.h"

#include <random>
#include <string>
#include <vector>

namespace hop {

/// Particles are born at the node's world position (inside the emitter's shape) and live in world
/// space, so moving the node later leaves them where they are. Created stopped: start() fires the
/// bursts and begins the rates. A system whose emitters all stop by themselves (bursts, rates with
/// a duration) is finished once its last particle dies; by default it then removes itself from its
/// parent. Randomness comes from the system's own generator (fixed seed), so effects never change
/// the game's random draws. Drawn as batched quads (one batch per emitter), depth tested, not
/// depth written, sorted just after the other draws of the node's global z (over the opaque scene).
class ParticleSystem3D : public Node {
public:
    /// A stopped system from a script found through the search paths; null (logged) when the
    /// script cannot be read. Missing textures are logged and drawn as soft dots.
    static ParticleSystem3D* create(const std::string& scriptFile);
    /// The same from a script already read; `directory` is where its textures are looked for first.
    static ParticleSystem3D* createWithScript(const ParticleScript& script, const std::string& directory);

    // ---- Running -------------------------------------------------------------------------------
    /// Starts from no particles: bursts now, rates for their durations.
    void start();
    /// Stops emitting; live particles run out (and a finished system removes itself).
    void stop();
    /// Whether start() ran and the emitters may still emit.
    bool isEmitting() const { return m_emitting; }
    /// Whether the system started, stopped emitting and has no particle left.
    bool isFinished() const { return m_started && !m_emitting && getParticleCount() == 0; }
    size_t getParticleCount() const;
    /// Whether the finished system removes itself from its parent (true by default).
    void setAutoRemoveOnFinish(bool remove) { m_autoRemove = remove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemove; }
    /// Advances emission and particles (scheduled every frame while the node runs).
    void update(float dt) override;
    const ParticleScript& getScript() const { return m_script; }
    /// The world-space box of the live particle centres (empty box: min > max when none).
    void getParticleBounds(Vec3& min, Vec3& max) const;

    void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags) override;

protected:
    ParticleSystem3D() = default;
    bool initWithScript(const ParticleScript& script, const std::string& directory);

private:
    struct Particle {
        Vec3 position{0.0f}, velocity{0.0f};
        Color4F tint;
        float age = 0.0f, life = 1.0f;
    };
    struct Emitter {
        const ParticleEmitterDesc* desc = nullptr;  // in m_script
        RefPtr<Texture2D> texture;
        std::vector<Particle> particles;
        float clock = 0.0f;     // seconds since start
        float pending = 0.0f;   // fractional particles owed by the rate
        bool burstDone = false;
        std::vector<Quad> quads;
        QuadCommand command;
    };

    float uniform(float lo, float hi);
    Vec3 randomDirection();
    void emit(Emitter& emitter, int count, const Vec3& origin);
    bool emitterDone(const Emitter& emitter) const;

    ParticleScript m_script;
    std::vector<Emitter> m_emitters;
    RefPtr<ProgramState> m_programState;
    std::minstd_rand m_random{20261223u};
    bool m_started = false;
    bool m_emitting = false;
    bool m_autoRemove = true;
};

}  // namespace hop
