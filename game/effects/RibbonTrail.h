// A scene node that owns one of the engine's ribbon trails and draws it with its blend function.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/RenderState.h"
#include "engine/scene3d/BillboardChain.h"

#include <string>

/// The owner picks what the band follows (getTrail()->addNode(node)); the menu's rainbow follows
/// the ribbon node itself. The band is advanced by update(dt), scheduled or called by the owner.
class RibbonTrail : public hop::Node {
public:
    /// A ribbon of the texture, `width` wide and `length` long; null when the trail cannot be
    /// made. A texture name shorter than four characters is reported and still tried.
    static RibbonTrail* create(const std::string& textureFile, float width, float length);
    ~RibbonTrail() override;

    /// Makes the trail: one chain of up to 100 points, vertex colours on, white, depth test and
    /// depth write on. False when the trail cannot be made.
    bool initWithFile(const std::string& textureFile, float width, float length);

    /// The wrapped trail (null before initialisation).
    hop::BillboardChain* getTrail() const { return m_trail.get(); }

    /// Blending of the band; additive (SrcAlpha, One) until changed.
    void setBlendFunc(const hop::BlendFunc& blendFunc) { m_blendFunc = blendFunc; }
    const hop::BlendFunc& getBlendFunc() const { return m_blendFunc; }

    /// Advances the trail by dt (it samples the nodes it follows).
    void update(float dt) override;
    /// Queues the band in this node's space with the blend function.
    void draw(hop::RenderQueue& queue, const hop::Mat4& transform, uint32_t flags) override;

protected:
    RibbonTrail() = default;

private:
    hop::RefPtr<hop::BillboardChain> m_trail;
    hop::BlendFunc m_blendFunc = hop::BlendFunc::Additive;
};
