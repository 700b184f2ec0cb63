// A 3D model node: the meshes of a model file drawn lit, tinted and textured.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/Mesh.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderState.h"
#include "engine/render/Texture2D.h"
#include "engine/scene3d/AABB.h"
#include "engine/scene3d/ModelData.h"

#include <string>
#include <vector>

namespace hop {

class Model : public Node {
public:
    /// A model from a file name ("bird.c3b" reads bird.glb); null when it cannot be loaded.
    static Model* create(const std::string& modelPath);
    /// The same, then the texture from a file when `texturePath` is not empty.
    static Model* create(const std::string& modelPath, const std::string& texturePath);

    /// Loads the model data (cached by name); false when the file cannot be loaded. For derived
    /// nodes that build themselves.
    bool initWithFile(const std::string& modelPath);

    // Meshes
    size_t getMeshCount() const { return m_meshes.size(); }
    /// A mesh by index (the first by default); null past the end.
    Mesh* getMesh(size_t index = 0) const;
    /// The program state a mesh draws with (the model's own per mesh unless one was set).
    ProgramState* getProgramState(size_t index = 0) const;
    /// Makes every mesh draw with this program state (null restores the built-in model program).
    /// The model still sets u_color, u_texture and the light uniforms on it each frame.
    void setProgramState(ProgramState* programState);
    /// Whether a state was set with setProgramState (the meshes then draw with it).
    bool hasCustomProgramState() const { return m_customState.get() != nullptr; }

    // Texture
    /// Puts a texture on every mesh; false (and nothing changes) when the file cannot be read.
    bool setTexture(const std::string& path);
    void setTexture(Texture2D* texture);
    /// The texture of a mesh (from the file or set), null when untextured.
    Texture2D* getTexture(size_t index = 0) const;

    // Bounds
    /// The box around the meshes in model space.
    const AABB& getLocalBoundingBox() const { return m_localBounds; }
    /// The box around the eight corners of the local box transformed to the world (parents included).
    AABB getWorldBoundingBox() const;
    /// The x-y extent of the world box (so content sizes follow the model's size).
    Rect getBoundingBox() const override;

    // Drawing
    /// Writes depth even while translucent (opacity below 255).
    void setForceDepthWrite(bool force) { m_forceDepthWrite = force; }
    bool isForceDepthWrite() const { return m_forceDepthWrite; }
    /// Skips drawing while the world box lies wholly outside the camera's view (on by default).
    void setFrustumCulling(bool enabled) { m_frustumCulling = enabled; }
    bool isFrustumCulling() const { return m_frustumCulling; }
    /// Faces culled when drawing (back faces by default).
    void setCullFace(CullFace face) { m_cullFace = face; }
    CullFace getCullFace() const { return m_cullFace; }
    /// Blend function while translucent; (SrcAlpha, OneMinusSrcAlpha) by default.
    void setBlendFunc(const BlendFunc& blendFunc) { m_blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    /// The name the model was created from.
    const std::string& getModelPath() const { return m_modelPath; }

    void draw(RenderQueue& queue, const Mat4& transform, uint32_t flags) override;

    /// The uniforms a model sets every frame (u_color, u_texture, the lights), found once per
    /// program state; `find` sizes them, so setting them later never allocates.
    struct FrameUniforms {
        UniformSlot color, texture, ambient, lightDirections, lightColors;
        static FrameUniforms find(ProgramState& state);
    };
    /// Sets them on a state as this model draws mesh `meshIndex` in the pass: its displayed colour
    /// and opacity, its texture (white when none), the pass's lights its light mask matches
    /// (full light when none does). For drawing the model with a program of one's own.
    void setFrameUniforms(ProgramState& state, const FrameUniforms& slots, size_t meshIndex,
                          const RenderQueue& queue) const;

protected:
    Model() = default;
    /// Sets the colour, texture and light uniforms of one mesh's program state for this frame.
    void prepareProgramState(ProgramState& state, size_t meshIndex, const RenderQueue& queue) const;

private:
    const FrameUniforms& frameUniformsOf(ProgramState& state, size_t meshIndex) const;

    std::string m_modelPath;
    RefPtr<ModelData> m_data;
    std::vector<RefPtr<Mesh>> m_meshes;
    std::vector<RefPtr<Texture2D>> m_textures;
    std::vector<RefPtr<ProgramState>> m_ownStates;
    std::vector<FrameUniforms> m_ownUniforms;  // one per own state
    RefPtr<ProgramState> m_customState;
    FrameUniforms m_customUniforms;
    mutable FrameUniforms m_otherUniforms;  // a state handed in by a derived class
    mutable const ProgramState* m_otherState = nullptr;
    AABB m_localBounds;
    bool m_forceDepthWrite = false;
    bool m_frustumCulling = true;
    CullFace m_cullFace = CullFace::Back;
    BlendFunc m_blendFunc = BlendFunc::AlphaStraight;
};

}  // namespace hop
