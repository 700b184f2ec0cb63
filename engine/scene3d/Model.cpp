// A 3D model node: the meshes of a model file drawn lit, tinted and textured.
#include "engine/scene3d/Model.h"

#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene3d/Frustum.h"
#include "engine/scene3d/Light.h"

#include <array>

namespace hop {

Model* Model::create(const std::string& modelPath) {
    auto* model = new Model();
    // The node is not in the autorelease pool until both steps succeed, so a failure deletes it
    // directly.
    if (!model->init() || !model->initWithFile(modelPath)) {
        delete model;
        return nullptr;
    }
    model->autorelease();
    return model;
}

Model* Model::create(const std::string& modelPath, const std::string& texturePath) {
    Model* model = create(modelPath);
    // A texture that cannot be read only logs a warning: the model is still returned, with the
    // textures of its own file.
    if (model && !texturePath.empty()) model->setTexture(texturePath);
    return model;
}

// Nothing in the node changes until the data has loaded, so a failed call leaves it as it was. A
// successful one replaces meshes, textures, bounds and own states together, and they share one
// index: entry i of each belongs to mesh i.
bool Model::initWithFile(const std::string& modelPath) {
    ModelData* data = ModelCache::getInstance().getModelData(modelPath);
    if (!data) {
        logWarning("Model: cannot create a model from [%s]", modelPath.c_str());
        return false;
    }
    ShaderProgram* program = ProgramCache::getInstance().getProgram(builtinProgram::Model);
    m_modelPath = modelPath;
    m_data = RefPtr<ModelData>(data);
    m_meshes = data->getMeshes();
    // The node's own list of textures: setTexture replaces its entries without touching the cached
    // ModelData that other models of the same name use.
    m_textures = data->getTextures();
    m_localBounds = data->getBoundingBox();
    m_ownStates.clear();
    m_ownUniforms.clear();
    for (size_t i = 0; i < m_meshes.size(); ++i) {
        // One state per mesh, since each mesh has its own vertex layout and its own texture.
        ProgramState* state = ProgramState::create(program);
        state->setVertexAttribsFromMesh(*m_meshes[i]);
        m_ownStates.emplace_back(state);
        m_ownUniforms.push_back(FrameUniforms::find(*state));
    }
    return true;
}

Mesh* Model::getMesh(size_t index) const { return index < m_meshes.size() ? m_meshes[index].get() : nullptr; }

// A custom state answers for every index, even one past the last mesh; the range check guards only
// the model's own states.
ProgramState* Model::getProgramState(size_t index) const {
    if (m_customState) return m_customState.get();
    return index < m_ownStates.size() ? m_ownStates[index].get() : nullptr;
}

// The slots are looked up here once, for frameUniformsOf to hand out on each draw. With null the
// old slots stay but are not used, as no state then matches m_customState.
void Model::setProgramState(ProgramState* programState) {
    m_customState = RefPtr<ProgramState>(programState);
    if (programState) m_customUniforms = FrameUniforms::find(*programState);
}

// Besides looking up the slots this writes starting values (white, full ambient, no directional
// light), so values the caller had set for these uniforms are overwritten.
Model::FrameUniforms Model::FrameUniforms::find(ProgramState& state) {
    FrameUniforms slots;
    slots.color = state.findUniformSlot("u_color");
    slots.texture = state.findUniformSlot("u_texture");
    slots.ambient = state.findUniformSlot("u_ambientColor");
    slots.lightDirections = state.findUniformSlot("u_dirLightDirection");
    slots.lightColors = state.findUniformSlot("u_dirLightColor");
    // Sized now, so the values set on every draw overwrite storage and never allocate there.
    const std::array<Vec3, kMaxDirectionalLights> none{};
    state.setUniformVec4(slots.color, Vec4(1.0f));
    state.setUniformVec3(slots.ambient, Vec3(1.0f));
    state.setUniformVec3Array(slots.lightDirections, none.data(), none.size());
    state.setUniformVec3Array(slots.lightColors, none.data(), none.size());
    return slots;
}

// Finds the slots that belong to a state: first the custom one, then the mesh's own, then a single
// remembered entry for other states. That entry holds one state only, so alternating between two
// of them looks the slots up again each time.
const Model::FrameUniforms& Model::frameUniformsOf(ProgramState& state, size_t meshIndex) const {
    if (&state == m_customState.get()) return m_customUniforms;
    if (meshIndex < m_ownStates.size() && &state == m_ownStates[meshIndex].get()) return m_ownUniforms[meshIndex];
    if (&state != m_otherState) {
        m_otherUniforms = FrameUniforms::find(state);
        m_otherState = &state;
    }
    return m_otherUniforms;
}

bool Model::setTexture(const std::string& path) {
    Texture2D* texture = TextureCache::getInstance().addImage(path);
    if (!texture) {
        logWarning("Model: cannot set texture [%s] on [%s]", path.c_str(), m_modelPath.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

// Null is allowed: the meshes then draw with the white texture.
void Model::setTexture(Texture2D* texture) {
    for (RefPtr<Texture2D>& slot : m_textures) slot = RefPtr<Texture2D>(texture);
}

Texture2D* Model::getTexture(size_t index) const {
    return index < m_textures.size() ? m_textures[index].get() : nullptr;
}

AABB Model::getWorldBoundingBox() const { return m_localBounds.transformed(getNodeToWorldTransform()); }

Rect Model::getBoundingBox() const {
    AABB box = getWorldBoundingBox();
    if (box.isEmpty()) return Rect();
    Vec3 size = box.getSize();
    return Rect(box.getMin().x, box.getMin().y, size.x, size.y);
}

void Model::prepareProgramState(ProgramState& state, size_t meshIndex, const RenderQueue& queue) const {
    setFrameUniforms(state, frameUniformsOf(state, meshIndex), meshIndex, queue);
}

void Model::setFrameUniforms(ProgramState& state, const FrameUniforms& slots, size_t meshIndex,
                             const RenderQueue& queue) const {
    const Color3B& color = getDisplayedColor();
    state.setUniformVec4(slots.color, Vec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f,
                                           getDisplayedOpacity() / 255.0f));
    Texture2D* texture = getTexture(meshIndex);
    // White stands in for a missing texture, so the uniform gets a texture on every draw and none
    // remains from an earlier one.
    state.setUniformTexture(slots.texture, texture ? texture : TextureCache::getInstance().getWhiteTexture());

    // Lights whose flag matches the light mask; a model no light reaches is drawn unlit.
    Vec3 ambient(0.0f);
    std::array<Vec3, kMaxDirectionalLights> directions;
    std::array<Vec3, kMaxDirectionalLights> colors;
    // The arrays are filled and sent whole, so slots without a light are black and overwrite the
    // lights of an earlier pass.
    directions.fill(Vec3(0.0f, 0.0f, -1.0f));
    colors.fill(Vec3(0.0f));
    size_t directional = 0;
    bool lit = false;
    const uint32_t mask = getLightMask();
    for (const PassLight& light : queue.getPassLights()) {
        if (!(light.flag & mask)) continue;
        // Set before the kind of light is looked at, so a directional light beyond
        // kMaxDirectionalLights is dropped but still counts as reaching the model.
        lit = true;
        if (light.ambient) {
            ambient += light.color;
        } else if (directional < directions.size()) {
            directions[directional] = light.viewDirection;
            colors[directional] = light.color;
            ++directional;
        }
    }
    // Only when no light matched: a model reached by directional lights alone keeps a black
    // ambient.
    if (!lit) ambient = Vec3(1.0f);
    state.setUniformVec3(slots.ambient, ambient);
    state.setUniformVec3Array(slots.lightDirections, directions.data(), directions.size());
    state.setUniformVec3Array(slots.lightColors, colors.data(), colors.size());
}

// Queues one command per mesh, all with the same render state and transform; the GPU is not
// touched here.
void Model::draw(RenderQueue& queue, const Mat4& transform, uint32_t /*flags*/) {
    uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0) return;
    // Tests the box under the transform passed in, the same one the commands carry. A model with
    // empty bounds fails the test and is not drawn while culling is on.
    if (m_frustumCulling && !Frustum(queue.getFrustumPlanes()).containsBox(m_localBounds.transformed(transform)))
        return;
    bool translucent = opacity < 255;
    RenderState state;
    state.depthTest = true;
    // A translucent model leaves depth alone so that what is drawn later behind it still shows
    // through, unless depth writing is forced. At opacity 255 depth is written and blending is
    // off; at 254 it is the reverse.
    state.depthWrite = !translucent || m_forceDepthWrite;
    state.cullFace = m_cullFace;
    state.blendFunc = translucent ? m_blendFunc : BlendFunc::Disabled;
    for (size_t i = 0; i < m_meshes.size(); ++i) {
        ProgramState* programState = getProgramState(i);
        if (!programState) continue;
        prepareProgramState(*programState, i, queue);
        MeshCommand command;
        command.init(getGlobalZOrder(), m_meshes[i].get(), programState, state, transform);
        queue.addCommand(command);
    }
}

}  // namespace hop
