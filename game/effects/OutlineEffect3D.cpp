// The outline every 3D object wears: its first mesh drawn again, back faces pushed outward.
#include "effects/OutlineEffect3D.h"

#include "effects/EffectSprite3D.h"

#include "engine/render/GLDevice.h"
#include "engine/render/RenderState.h"

namespace {

// Whether the state's attribute pointers read this mesh's interleaved layout.
bool layoutMatches(const hop::ProgramState& state, const hop::Mesh& mesh) {
    const auto& bindings = state.getVertexAttribs();
    const auto& attributes = mesh.getVertexAttributes();
    if (bindings.size() != attributes.size()) return false;
    size_t offset = 0;
    for (size_t i = 0; i < attributes.size(); ++i) {
        const hop::VertexAttribBinding& b = bindings[i];
        if (b.name != hop::getStandardAttributeName(attributes[i].kind) || b.size != attributes[i].size ||
            b.offset != offset || b.stride != mesh.getVertexSizeInBytes())
            return false;
        offset += size_t(attributes[i].getSizeInBytes());
    }
    return true;
}

}  // namespace

OutlineEffect3D::OutlineEffect3D() { m_programName = "outline_program"; }

OutlineEffect3D* OutlineEffect3D::create() {
    return hop::createAutoreleased(new OutlineEffect3D(), [](OutlineEffect3D* effect) { return effect->init(); });
}

bool OutlineEffect3D::init() {
    if (!initGLProgramState("outLine.vert", "outLine.frag")) return false;
    m_programState->setUniformVec3("u_outlineColor", m_outlineColor);
    m_programState->setUniformFloat("u_outlineWidth", m_outlineWidth);
    m_colorSlot = m_programState->findUniformSlot("u_color");
    m_attributesDirty = true;
    return true;
}

void OutlineEffect3D::setOutlineColor(const hop::Vec3& color) {
    if (color == m_outlineColor) return;
    m_outlineColor = color;
    if (m_programState) m_programState->setUniformVec3("u_outlineColor", m_outlineColor);
    m_attributesDirty = true;
}

void OutlineEffect3D::setOutlineWidth(float width) {
    if (width == m_outlineWidth) return;
    m_outlineWidth = width;
    if (m_programState) m_programState->setUniformFloat("u_outlineWidth", m_outlineWidth);
    m_attributesDirty = true;
}

void OutlineEffect3D::drawWithSprite3D(EffectSprite3D* sprite, const hop::Mat4& transform) {
    hop::GLDevice* device = hop::GLDevice::getCurrent();
    if (!sprite || !m_programState || !device) return;
    hop::Mesh* mesh = sprite->getMesh(0);
    if (!mesh) return;
    // The layout is bound once and again after a change. The state is shared by every outline,
    // so a mesh of another layout (bound by another effect since) is bound again as well.
    if (m_attributesDirty || !layoutMatches(*m_programState, *mesh)) {
        m_programState->setVertexAttribsFromMesh(*mesh);
        m_attributesDirty = false;
    }
    // Like the model itself: nothing at opacity 0, and no depth written while translucent, so a
    // fading object's rim does not hide what lies behind it.
    const uint8_t opacity = sprite->getDisplayedOpacity();
    if (opacity == 0) return;
    hop::RenderState state;
    state.cullFace = hop::CullFace::Front;
    state.depthTest = true;
    state.depthWrite = opacity == 255;
    state.blendFunc = hop::BlendFunc::AlphaStraight;
    const hop::Color3B& color = sprite->getDisplayedColor();
    m_programState->setUniformVec4(m_colorSlot, hop::Vec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f,
                                                          opacity / 255.0f));
    // The device binds the buffers, applies the state with the transform and draws; it forgets
    // the GL state after every custom command, so the next draw sets its own culling and depth.
    device->drawMesh(*mesh, *m_programState, transform, state);
}
