// A layer filled with one solid colour (masks, fades, flashes), drawn as a batched quad.
#include "engine/scene2d/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene2d/QuadColor.h"

namespace hop {

// Fills a node's rectangle with one colour by keeping a single quad up to date. The create()
// overloads feed into one another, filling in a default colour and then the window size, and end
// in initWithColor(). After that, size changes rewrite only the quad's corners and colour changes
// only its vertex colours, so drawing just submits the stored quad.
LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& color) {
    Size size = Director::getInstance()->getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAutoreleased(new LayerColor(),
                              [&](LayerColor* layer) { return layer->initWithColor(color, width, height); });
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // The sprite program over a white texel: fills batch with every other white-textured quad.
    m_programState = ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite));
    // All four corners sample the same point, the middle of the white texture, so the vertex
    // colour alone decides the fill.
    m_quad.bottomLeft.texCoord = m_quad.bottomRight.texCoord = glm::vec2(0.5f, 0.5f);
    m_quad.topLeft.texCoord = m_quad.topRight.texCoord = glm::vec2(0.5f, 0.5f);
    setColor(Color3B(color.r, color.g, color.b));
    // Alpha is kept as the node's opacity, not in the colour, so a later setOpacity() replaces it.
    setOpacity(color.a);
    setContentSize(Size(width, height));
    // Called outright so that the quad has its colour whatever the setters above triggered.
    onDisplayedColorChanged();
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    // The base class must store the size first, because updateVertices() reads it back through
    // getContentSize().
    Layer::setContentSize(size);
    updateVertices();
}

void LayerColor::updateVertices() {
    const Size size = getContentSize();
    // Corners are in node space from (0, 0) to the content size; position and anchor reach the
    // quad only through the transform given to draw().
    m_quad.bottomLeft.position = glm::vec3(0.0f, 0.0f, 0.0f);
    m_quad.bottomRight.position = glm::vec3(size.width, 0.0f, 0.0f);
    m_quad.topLeft.position = glm::vec3(0.0f, size.height, 0.0f);
    m_quad.topRight.position = glm::vec3(size.width, size.height, 0.0f);
}

void LayerColor::onDisplayedColorChanged() {
    setQuadColor(m_quad, makeQuadColor(getDisplayedColor(), getDisplayedOpacity()));
}

void LayerColor::draw(RenderQueue& queue, const Mat4& transform, uint32_t /*flags*/) {
    // A fully transparent layer queues nothing.
    if (!m_programState || getDisplayedOpacity() == 0) return;
    RenderState state;
    state.blendFunc = m_blendFunc;
    m_command.init(getGlobalZOrder(), TextureCache::getInstance().getWhiteTexture(), m_programState.get(), state,
                   &m_quad, 1, transform);
    queue.addCommand(m_command);
}

}  // namespace hop
