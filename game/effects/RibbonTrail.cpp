// A scene node that owns one of the engine's ribbon trails and draws it with its blend function.
#include "effects/RibbonTrail.h"

#include "engine/core/Log.h"

// Wraps a billboard chain in a node: initWithFile makes and configures the chain, and update and
// draw pass on to it. A failure of init or initWithFile makes create return null.
RibbonTrail* RibbonTrail::create(const std::string& textureFile, float width, float length) {
    HOP_ASSERT(textureFile.length() >= 4, "invalid filename for texture file");
    return hop::createAutoreleased(new RibbonTrail(), [&](RibbonTrail* ribbon) {
        return ribbon->init() && ribbon->initWithFile(textureFile, width, length);
    });
}

RibbonTrail::~RibbonTrail() = default;

bool RibbonTrail::initWithFile(const std::string& textureFile, float width, float length) {
    m_trail = hop::RefPtr<hop::BillboardChain>(hop::BillboardChain::create("RibbonTrail", textureFile, 20, 1, true, true));
    if (!m_trail) return false;
    m_trail->setNumberOfChains(1);
    m_trail->setMaxChainElements(100);
    m_trail->setTrailLength(length);
    m_trail->setUseVertexColours(true);
    m_trail->setInitialColour(0, hop::Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    m_trail->setInitialWidth(0, width);
    m_trail->setDepthTest(true);
    m_trail->setDepthWrite(true);
    return true;
}

void RibbonTrail::update(float dt) {
    // Before initWithFile has succeeded there is no chain, and both update and draw do nothing.
    if (m_trail) m_trail->update(dt);
}

void RibbonTrail::draw(hop::RenderQueue& queue, const hop::Mat4& transform, uint32_t /*flags*/) {
    // The blend function and global z are read at each draw, so a change shows from the next one.
    if (m_trail) m_trail->render(queue, transform, m_blendFunc, getGlobalZOrder());
}
