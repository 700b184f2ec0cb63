// A 2D particle emitter read from a property list with the usual emitter keys (gravity or radius mode).
#pragma once

#include "engine/core/Node.h"
#include "engine/data/Value.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderState.h"

#include <random>
#include <string>
#include <vector>

namespace hop {

class ProgramState;

/// Particles live in the system's own space and draw as one batch of quads. Randomness comes from
/// a generator of the system's own (fixed seed), so effects never change the game's random draws.
class ParticleSystem : public Node {
public:
    enum class Mode { Gravity, Radius };

    /// A running system from a property list (found through the search paths); null (logged)
    /// when the file cannot be read. A missing texture is logged and drawn as soft white dots.
    static ParticleSystem* create(const std::string& file);
    /// The same from already read values; `directory` is where its texture file is looked for.
    static ParticleSystem* createWithValues(const ValueMap& values, const std::string& directory);

    // ---- Running -------------------------------------------------------------------------------
    /// Starts (again) emitting from no particles.
    void start();
    /// Stops emitting; live particles run out.
    void stop();
    bool isActive() const { return m_active; }
    size_t getParticleCount() const { return m_particles.size(); }
    /// Advances the particles (scheduled every frame while the node runs).
    void update(float dt) override;

    // ---- Settings (the file gives them; the game changes some) --------------------------------
    void setStartSize(float size) { m_startSize = size; }
    float getStartSize() const { return m_startSize; }
    void setStartSizeVar(float variance) { m_startSizeVar = variance; }
    float getStartSizeVar() const { return m_startSizeVar; }
    void setEndSize(float size) { m_endSize = size; }
    void setGravity(const Vec2& gravity) { m_gravity = gravity; }
    const Vec2& getGravity() const { return m_gravity; }
    void setSpeed(float speed) { m_speed = speed; }
    void setEmissionRate(float perSecond) { m_emissionRate = perSecond; }
    float getEmissionRate() const { return m_emissionRate; }
    void setTotalParticles(int count);
    int getTotalParticles() const { return m_maxParticles; }
    void setPositionVariance(const Vec2& variance) { m_positionVar = variance; }
    Mode getMode() const { return m_mode; }
    /// Seconds of emission; negative: forever.
    void setDuration(float seconds) { m_duration = seconds; }

    void onEnter() override;
    void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags) override;

protected:
    ParticleSystem();
    bool initWithValues(const ValueMap& values, const std::string& directory);

private:
    struct Particle {
        Vec2 position{0.0f}, start{0.0f}, velocity{0.0f};
        Color4F color, colorDelta;
        float size = 0.0f, sizeDelta = 0.0f;
        float rotation = 0.0f, rotationDelta = 0.0f;
        float radialAccel = 0.0f, tangentialAccel = 0.0f;
        float angle = 0.0f, angleDelta = 0.0f, radius = 0.0f, radiusDelta = 0.0f;
        float life = 0.0f;
    };

    float spread(float variance);  // uniform in [-variance, variance]
    void emit();

    Mode m_mode = Mode::Gravity;
    int m_maxParticles = 100;
    float m_duration = -1.0f;
    float m_emissionRate = 10.0f;
    float m_life = 1.0f, m_lifeVar = 0.0f;
    float m_angle = 90.0f, m_angleVar = 0.0f;
    float m_speed = 0.0f, m_speedVar = 0.0f;
    Vec2 m_gravity{0.0f};
    Vec2 m_positionVar{0.0f};
    float m_radialAccel = 0.0f, m_radialAccelVar = 0.0f;
    float m_tangentialAccel = 0.0f, m_tangentialAccelVar = 0.0f;
    float m_startSize = 8.0f, m_startSizeVar = 0.0f, m_endSize = -1.0f, m_endSizeVar = 0.0f;
    float m_startSpin = 0.0f, m_startSpinVar = 0.0f, m_endSpin = 0.0f, m_endSpinVar = 0.0f;
    Color4F m_startColor, m_startColorVar{0, 0, 0, 0}, m_endColor, m_endColorVar{0, 0, 0, 0};
    float m_maxRadius = 0.0f, m_maxRadiusVar = 0.0f, m_minRadius = 0.0f;
    float m_rotatePerSecond = 0.0f, m_rotatePerSecondVar = 0.0f;

    bool m_active = true;
    float m_elapsed = 0.0f;
    float m_emitCounter = 0.0f;
    std::vector<Particle> m_particles;
    std::minstd_rand m_random{20260101u};
    RefPtr<Texture2D> m_texture;
    RefPtr<ProgramState> m_programState;
    BlendFunc m_blend = BlendFunc::AlphaPremultiplied;
    bool m_premultiplyColors = true;
    std::vector<Quad> m_quads;
    QuadCommand m_command;
};

}  // namespace hop
