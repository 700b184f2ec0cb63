// Draws many outlined models in a few calls. GLES 2 has no instancing, so the sprites of one
// model handed over in a camera pass go into a mesh of copies of that model, each copy placed and
// tinted from a uniform array: one lit draw and one outline draw for up to 56 of them.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/Mesh.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderState.h"
#include "engine/scene3d/Model.h"

#include <glm/vec4.hpp>

#include <vector>

class EffectSprite3D;

/// A node drawn after the sprites that use it (give it a local z above theirs): during a pass each
/// such sprite hands its own drawing to it (EffectSprite3D::setBatch), and its draw submits the
/// copies gathered in that pass (or at a flush, when a sprite that draws itself keeps its place
/// in the drawing order). Sprites group by model mesh, texture, light mask, global z,
/// culling, opacity (opaque or translucent, with its blend) and whether it is outlined; opaque
/// groups draw first. Outlines take their colour and width from the outline program's shared
/// state, as every single outline does (the values set last by any outline effect).
/// Children of a sprite still draw as usual. A sprite the batch cannot take draws itself: more
/// than one mesh, a program state of its own, effects other than one outline after the model, a
/// device with fewer vertex uniforms than the copies need, or a pass whose batch was drawn already.
class EffectSpriteBatch : public hop::Node {
public:
    static EffectSpriteBatch* create();
    ~EffectSpriteBatch() override;

    /// Makes the groups (and the mesh of copies) a sprite will draw in, opaque and translucent,
    /// as it stands now: done when a sprite is given the batch, so drawing seldom has to.
    void prepare(const EffectSprite3D& sprite);
    /// Takes the sprite's model and outline for the pass being drawn (nothing at all when it is
    /// fully transparent or, with frustum culling on, out of view); false when the sprite must
    /// draw itself.
    bool add(EffectSprite3D& sprite, const hop::Mat4& transform, hop::RenderQueue& queue);
    /// Submits the copies taken so far in this pass (opaque groups first; per group and per 56
    /// copies, the outline draw, then the lit draw) and lets them go; the pass goes on taking more.
    void flush(hop::RenderQueue& queue);
    /// Flushes, and ends the pass: a sprite drawn after this in the same pass draws itself.
    void draw(hop::RenderQueue& queue, const hop::Mat4& transform, uint32_t flags) override;

    /// Groups that have held copies (kept with their meshes of copies from pass to pass).
    size_t getGroupCount() const { return m_groups.size(); }
    /// Copies taken in the current pass (0 once drawn).
    size_t getPendingCopyCount() const;

protected:
    EffectSpriteBatch() = default;

private:
    /// What sprites must share to be drawn together.
    struct Key {
        hop::Mesh* mesh = nullptr;
        hop::Texture2D* texture = nullptr;
        uint32_t lightMask = 0;
        float globalZ = 0.0f;
        hop::RenderState state;
        bool outlined = false;
        bool operator==(const Key& other) const;
    };
    /// The program states of one draw, kept from frame to frame and handed to whichever group
    /// needs a draw (the queued commands of a pass hold them, so a pass never reuses one).
    struct Chunk {
        const hop::Mesh* litLayout = nullptr;      // the mesh whose layout the states are bound to
        const hop::Mesh* outlineLayout = nullptr;
        hop::RefPtr<hop::ProgramState> lit;
        hop::Model::FrameUniforms litUniforms;
        hop::UniformSlot litCopies;
        hop::RefPtr<hop::ProgramState> outline;
        hop::UniformSlot outlineCopies, outlineColor, outlineWidth;
    };
    struct Group {
        Key key;
        hop::RefPtr<hop::Mesh> copies;  // the mesh of copies of key.mesh
        int copiesPerDraw = 0;
        std::vector<glm::vec4> vectors;  // 4 per copy taken in this pass: transform rows, colour
        const EffectSprite3D* first = nullptr;  // the first sprite of the pass (for its lights)
        hop::ProgramState* sharedOutline = nullptr;  // its outline's shared state (colour, width)
    };

    /// The group of a key, made (with its mesh of copies) on first use; null when no mesh of
    /// copies can be made.
    Group* groupFor(const Key& key);
    static Key keyOf(const EffectSprite3D& sprite, bool translucent);
    hop::Mesh* copiesOf(hop::Mesh& mesh, int copies);
    bool loadOutlineProgram();
    void submit(Group& group, hop::RenderQueue& queue);
    /// The next draw's states for this pass, made when every one made so far is in use; null
    /// when a state cannot be made.
    Chunk* takeChunk(hop::Mesh& copies, bool outlined);
    bool makeChunk();
    bool makeOutlineState(Chunk& chunk);
    /// The colour and width every outline now draws with, from the outline program's shared state.
    static void copySharedOutlineValues(const hop::ProgramState* shared, Chunk& chunk);
    /// Forgets the copies of an earlier pass whose draw never came.
    void beginPass(const hop::RenderQueue& queue);

    std::vector<Group> m_groups;
    std::vector<Chunk> m_chunks;
    size_t m_usedChunks = 0;  // taken in this pass
    size_t m_lastGroup = 0;
    // The meshes of copies by source mesh (null where none can be made), shared by the groups of
    // one model.
    std::vector<std::pair<hop::RefPtr<hop::Mesh>, hop::RefPtr<hop::Mesh>>> m_copies;
    hop::RefPtr<hop::ShaderProgram> m_litProgram;
    hop::RefPtr<hop::ShaderProgram> m_outlineProgram;
    bool m_outlineProgramFailed = false;
    // The pass the pending copies belong to (the queue is only compared, never used after it).
    const hop::RenderQueue* m_passQueue = nullptr;
    uint32_t m_passSerial = 0;
    bool m_passDrawn = false;
};
