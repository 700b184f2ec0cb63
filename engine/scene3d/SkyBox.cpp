// A sky box: a cube texture drawn around the camera, whatever its position, behind everything.
#include "engine/scene3d/SkyBox.h"

#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/ResourcePath.h"

#include <glm/gtc/matrix_transform.hpp>

namespace hop {

namespace {

// Draws a cube of side 2 with a cube texture, moved to the camera each frame so that the sky seems
// endlessly far. Both create() overloads load a texture and end in createWithTexture(), whose
// initialiser builds the mesh and the program state before it sets the texture. draw() then writes
// the tint and queues one mesh command, and it relies on that initialiser having succeeded.
Mesh* makeUnitCube() {
    std::vector<float> vertices;
    // The three low bits of i choose the signs of x, y and z: corner 5 (binary 101) is (1, -1, 1).
    // The indices below depend on this numbering.
    for (int i = 0; i < 8; ++i)
        vertices.insert(vertices.end(), {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    // Two triangles per face; culling is off, so winding does not matter from inside.
    std::vector<uint32_t> indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                     2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return Mesh::create(std::move(vertices), {{VertexAttrib::Position, 3, vertexType::Float}}, std::move(indices),
                        primitiveType::Triangles, "skybox");
}

}  // namespace

SkyBox* SkyBox::create(const std::string& px, const std::string& nx, const std::string& py, const std::string& ny,
                       const std::string& pz, const std::string& nz) {
    TextureCube* texture = TextureCube::createWithFiles(
        {resolveResourcePath(px), resolveResourcePath(nx), resolveResourcePath(py), resolveResourcePath(ny),
         resolveResourcePath(pz), resolveResourcePath(nz)});
    if (!texture) {
        logWarning("SkyBox: cannot create the sky from [%s] ...", px.c_str());
        return nullptr;
    }
    return createWithTexture(texture);
}

SkyBox* SkyBox::create(const std::string& allFaces) {
    TextureCube* texture = TextureCube::createWithFile(resolveResourcePath(allFaces));
    if (!texture) {
        logWarning("SkyBox: cannot create the sky from [%s]", allFaces.c_str());
        return nullptr;
    }
    return createWithTexture(texture);
}

SkyBox* SkyBox::createWithTexture(TextureCube* texture) {
    auto* sky = new SkyBox();
    // Until autorelease() is called nothing else owns the node, so a failed initialisation has to
    // delete it here.
    if (!sky->init() || !sky->initWithTexture(texture)) {
        delete sky;
        return nullptr;
    }
    sky->autorelease();
    return sky;
}

bool SkyBox::initWithTexture(TextureCube* texture) {
    if (!texture) {
        logWarning("SkyBox: no cube texture given");
        return false;
    }
    m_cube = RefPtr<Mesh>(makeUnitCube());
    // The tint and the texture are stored in the program state as uniforms, so each sky creates
    // its own.
    m_programState = RefPtr<ProgramState>(
        ProgramState::create(ProgramCache::getInstance().getProgram(builtinProgram::SkyBox)));
    if (!m_cube || !m_programState) return false;
    m_programState->setVertexAttribsFromMesh(*m_cube);
    // Comes last because setTexture() writes the uniform only when the program state exists.
    setTexture(texture);
    return true;
}

// The reference keeps the texture alive while the uniform uses it. With null, draw() shows nothing
// until another texture is set.
void SkyBox::setTexture(TextureCube* texture) {
    m_texture = RefPtr<TextureCube>(texture);
    if (m_programState) m_programState->setUniformTextureCube("u_cubeTexture", texture);
}

void SkyBox::draw(RenderQueue& queue, const Mat4& transform, uint32_t /*flags*/) {
    if (!m_texture) return;
    const Color3B& color = getDisplayedColor();
    m_programState->setUniformVec4("u_color", Vec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f,
                                                   getDisplayedOpacity() / 255.0f));
    // Centred on the camera, so the view's translation cancels: the sky never comes nearer.
    Mat4 model = glm::translate(Mat4(1.0f), queue.getCameraPosition()) * Mat4(glm::mat3(transform));
    // The model matrix took only the upper 3x3 of the transform: the node's rotation and scale
    // count, its position does not.
    RenderState state;
    state.depthTest = true;
    state.depthWrite = false;
    state.cullFace = CullFace::None;
    // A sky at full opacity replaces what is behind it; blending is turned on only for a faded
    // one.
    state.blendFunc = getDisplayedOpacity() < 255 ? BlendFunc::AlphaStraight : BlendFunc::Disabled;
    MeshCommand command;
    command.init(getGlobalZOrder(), m_cube.get(), m_programState.get(), state, model);
    queue.addCommand(command);
}

}  // namespace hop
