// Light nodes: ambient and directional, each with a light flag matched against light masks.
#pragma once

#include "engine/core/Node.h"

namespace hop {

class BaseLight : public Node {
public:
    enum class LightType { Ambient, Directional };

    virtual LightType getLightType() const = 0;

    /// The flag a model's light mask must share a bit with; 1 unless set.
    void setLightFlag(uint32_t flag) { m_lightFlag = flag; }
    uint32_t getLightFlag() const { return m_lightFlag; }
    /// Multiplies the colour (1 by default).
    void setIntensity(float intensity) { m_intensity = intensity; }
    float getIntensity() const { return m_intensity; }
    /// A disabled light lights nothing.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    /// Whether this light lights a node of this light mask now (enabled, visible, flag matches).
    bool lights(uint32_t lightMask) const;
    /// The colour (the node's colour) times the intensity, 0..1 per channel.
    Vec3 getLightColor() const;

    /// Registers with the scene on entering and unregisters on leaving.
    void onEnter() override;
    void onExit() override;

protected:
    BaseLight() = default;

private:
    Scene* m_registeredScene = nullptr;  // the scene this light is registered in; cleared on exit
    uint32_t m_lightFlag = 1;
    float m_intensity = 1.0f;
    bool m_enabled = true;
};

class AmbientLight : public BaseLight {
public:
    /// An ambient light of a colour; never null.
    static AmbientLight* create(const Color3B& color);
    LightType getLightType() const override { return LightType::Ambient; }

private:
    AmbientLight() = default;
};

class DirectionalLight : public BaseLight {
public:
    /// A light shining along `direction` (in its own space, turned by its and its parents' rotations).
    static DirectionalLight* create(const Vec3& direction, const Color3B& color);
    LightType getLightType() const override { return LightType::Directional; }

    void setDirection(const Vec3& direction) { m_direction = direction; }
    /// The direction in the node's own space, as given.
    const Vec3& getDirection() const { return m_direction; }
    /// The unit direction in the world, through the rotations and scales of the node and its parents.
    Vec3 getDirectionInWorld() const;

private:
    DirectionalLight() = default;
    Vec3 m_direction{0.0f, 0.0f, -1.0f};
};

}  // namespace hop
