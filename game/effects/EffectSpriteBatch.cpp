// Draws many outlined models in a few calls: meshes of copies placed from a uniform array.
#include "effects/EffectSpriteBatch.h"

#include "effects/EffectSprite3D.h"
#include "effects/OutlineEffect3D.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/GLDevice.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/Frustum.h"

#include <algorithm>

namespace {

// The outline's program over meshes of copies (outLine.vert's work, per copy).
constexpr const char* kOutlineProgram = "outline_copies_program";
// Vertices a mesh of copies holds at most: the track's small cells get 56 copies a draw, a
// detailed decorator (about a thousand vertices) a dozen or so, of which a frame seldom shows more,
// so a run's meshes of copies stay a few megabytes.
constexpr int kMaxCopiedVertices = 16384;
static_assert(kMaxCopiedVertices <= 65536, "16-bit indices, all GLES 2 has for sure, must reach every copy");

}  // namespace

bool EffectSpriteBatch::Key::operator==(const Key& other) const {
    return mesh == other.mesh && texture == other.texture && lightMask == other.lightMask &&
           globalZ == other.globalZ && state == other.state && outlined == other.outlined;
}

EffectSpriteBatch* EffectSpriteBatch::create() {
    return hop::createAutoreleased(new EffectSpriteBatch(), [](EffectSpriteBatch* batch) { return batch->init(); });
}

EffectSpriteBatch::~EffectSpriteBatch() = default;

size_t EffectSpriteBatch::getPendingCopyCount() const {
    size_t copies = 0;
    for (const Group& group : m_groups) copies += group.vectors.size() / 4;
    return copies;
}

void EffectSpriteBatch::beginPass(const hop::RenderQueue& queue) {
    if (m_passQueue == &queue && m_passSerial == queue.getPassSerial()) return;
    for (Group& group : m_groups) {
        group.vectors.clear();
        group.first = nullptr;
    }
    m_passQueue = &queue;
    m_passSerial = queue.getPassSerial();
    m_passDrawn = false;
    m_usedChunks = 0;
}

bool EffectSpriteBatch::loadOutlineProgram() {
    if (m_outlineProgram) return true;
    if (m_outlineProgramFailed) return false;
    hop::ProgramCache& cache = hop::ProgramCache::getInstance();
    hop::ShaderProgram* program = cache.getProgram(kOutlineProgram);
    if (!program) {
        hop::FileUtils& files = hop::FileUtils::getInstance();
        const std::string vertex = files.fullPathForName("outLineCopies.vert");
        const std::string fragment = files.fullPathForName("outLineCopies.frag");
        if (!vertex.empty() && !fragment.empty()) program = cache.loadProgram(kOutlineProgram, vertex, fragment);
    }
    if (!program) {
        // Outlined sprites then draw one by one, as they would without a batch.
        hop::logWarning("EffectSpriteBatch: no [outLineCopies.vert] [outLineCopies.frag]; outlined models draw alone");
        m_outlineProgramFailed = true;
        return false;
    }
    m_outlineProgram = program;
    return true;
}

hop::Mesh* EffectSpriteBatch::copiesOf(hop::Mesh& mesh, int copies) {
    for (const auto& entry : m_copies) {
        if (entry.first.get() == &mesh) return entry.second.get();
    }
    // Kept even when it cannot be made (logged once): its sprites then draw themselves.
    hop::Mesh* made = hop::Mesh::createCopies(mesh, copies);
    m_copies.emplace_back(&mesh, made);
    return made;
}

EffectSpriteBatch::Group* EffectSpriteBatch::groupFor(const Key& key) {
    // Sprites of one model come in runs, so the last group used is tried first.
    if (m_lastGroup < m_groups.size() && m_groups[m_lastGroup].key == key) return &m_groups[m_lastGroup];
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i].key == key) {
            m_lastGroup = i;
            return &m_groups[i];
        }
    }
    const int vertices = std::max(1, key.mesh->getVertexCount());
    const int copies = std::min(hop::kModelCopiesPerDraw, kMaxCopiedVertices / vertices);
    hop::Mesh* mesh = copies >= 2 ? copiesOf(*key.mesh, copies) : nullptr;
    if (!mesh) return nullptr;
    Group group;
    group.key = key;
    group.copies = mesh;
    group.copiesPerDraw = copies;
    // Two draws' worth: a pass with more copies of one model than a draw takes does not grow it.
    group.vectors.reserve(size_t(copies) * 8);
    m_groups.push_back(std::move(group));
    m_lastGroup = m_groups.size() - 1;
    return &m_groups.back();
}

EffectSpriteBatch::Key EffectSpriteBatch::keyOf(const EffectSprite3D& sprite, bool translucent) {
    Key key;
    key.mesh = sprite.getMesh(0);
    key.texture = sprite.getTexture(0);
    key.lightMask = sprite.getLightMask();
    key.globalZ = sprite.getGlobalZOrder();
    key.state.depthTest = true;
    key.state.depthWrite = !translucent || sprite.isForceDepthWrite();
    key.state.cullFace = sprite.getCullFace();
    key.state.blendFunc = translucent ? sprite.getBlendFunc() : hop::BlendFunc::Disabled;
    key.outlined = sprite.getBatchOutline() != nullptr;
    return key;
}

void EffectSpriteBatch::prepare(const EffectSprite3D& sprite) {
    if (sprite.getMeshCount() != 1 || sprite.hasCustomProgramState() || !sprite.isBatchable()) return;
    if (sprite.getBatchOutline() && !loadOutlineProgram()) return;
    groupFor(keyOf(sprite, true));
    const Group* opaque = groupFor(keyOf(sprite, false));  // after the other: a new group moves the list
    // A draw's states for every group, so that a pass seldom makes one while drawing; each bound
    // to a mesh of copies now, so that its first draw finds its attribute bindings and uniforms
    // sized (every model the asset tools build has one layout: rebinding reuses the storage).
    while (m_chunks.size() < m_groups.size() && makeChunk()) {
        Chunk& chunk = m_chunks.back();
        if (!opaque || !opaque->copies) continue;
        chunk.lit->setVertexAttribsFromMesh(*opaque->copies);
        chunk.litLayout = opaque->copies.get();
        if (chunk.outline) {
            chunk.outline->setVertexAttribsFromMesh(*opaque->copies);
            chunk.outlineLayout = opaque->copies.get();
        }
    }
}

bool EffectSpriteBatch::add(EffectSprite3D& sprite, const hop::Mat4& transform, hop::RenderQueue& queue) {
    beginPass(queue);
    // A batch visited before its sprites has nothing left to draw them with in this pass.
    if (m_passDrawn) return false;
    if (sprite.getMeshCount() != 1 || sprite.hasCustomProgramState() || !sprite.isBatchable()) return false;
    hop::GLDevice* device = hop::GLDevice::getCurrent();
    if (device && device->getMaxVertexUniformVectors() < hop::kModelCopiesUniformVectors) return false;
    const OutlineEffect3D* outline = sprite.getBatchOutline();
    if (outline && !loadOutlineProgram()) return false;

    const uint8_t opacity = sprite.getDisplayedOpacity();
    if (opacity == 0) return true;
    if (sprite.isFrustumCulling() &&
        !hop::Frustum(queue.getFrustumPlanes()).containsBox(sprite.getLocalBoundingBox().transformed(transform)))
        return true;

    Group* group = groupFor(keyOf(sprite, opacity < 255));
    if (!group) return false;
    if (!group->first) {
        group->first = &sprite;
        group->sharedOutline = outline ? outline->getGLProgramState() : nullptr;
    }
    // The rows of the node-to-world transform (glm is column-major: m[column][row]), then the
    // colour, as the model program's u_color would hold them.
    const hop::Mat4& m = transform;
    const hop::Color3B& color = sprite.getDisplayedColor();
    group->vectors.push_back(glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]));
    group->vectors.push_back(glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]));
    group->vectors.push_back(glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]));
    group->vectors.push_back(
        glm::vec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, static_cast<float>(opacity) / 255.0f));
    return true;
}

bool EffectSpriteBatch::makeOutlineState(Chunk& chunk) {
    chunk.outline = hop::ProgramState::create(m_outlineProgram.get());
    if (!chunk.outline) return false;
    chunk.outlineColor = chunk.outline->findUniformSlot("u_outlineColor");
    chunk.outlineWidth = chunk.outline->findUniformSlot("u_outlineWidth");
    chunk.outlineCopies = chunk.outline->findUniformSlot("u_copies");
    // Given values now, so that setting the sprites' own in a draw fills them in place.
    chunk.outline->setUniformVec3(chunk.outlineColor, hop::Vec3(0.0f));
    chunk.outline->setUniformFloat(chunk.outlineWidth, 0.0f);
    // Sized for a full draw now, so that filling the copies later never allocates.
    const std::vector<glm::vec4> full(size_t(hop::kModelCopiesPerDraw) * 4, glm::vec4(0.0f));
    chunk.outline->setUniformVec4Array(chunk.outlineCopies, full.data(), full.size());
    chunk.outlineLayout = nullptr;
    return true;
}

bool EffectSpriteBatch::makeChunk() {
    // Found once: the cache's lookup by name builds a string each time.
    if (!m_litProgram) m_litProgram = hop::ProgramCache::getInstance().getProgram(hop::builtinProgram::ModelCopies);
    Chunk chunk;
    chunk.lit = hop::ProgramState::create(m_litProgram.get());
    if (!chunk.lit) return false;
    chunk.litUniforms = hop::Model::FrameUniforms::find(*chunk.lit);
    chunk.litCopies = chunk.lit->findUniformSlot("u_copies");
    const std::vector<glm::vec4> full(size_t(hop::kModelCopiesPerDraw) * 4, glm::vec4(0.0f));
    chunk.lit->setUniformVec4Array(chunk.litCopies, full.data(), full.size());
    if (m_outlineProgram && !makeOutlineState(chunk)) return false;
    m_chunks.push_back(std::move(chunk));
    return true;
}

EffectSpriteBatch::Chunk* EffectSpriteBatch::takeChunk(hop::Mesh& copies, bool outlined) {
    if (m_usedChunks == m_chunks.size() && !makeChunk()) return nullptr;
    Chunk& chunk = m_chunks[m_usedChunks];
    // A chunk made before any outlined sprite came gets its outline state now (add() takes
    // outlined sprites only once the outline program is loaded).
    if (outlined && !chunk.outline && !makeOutlineState(chunk)) return nullptr;
    ++m_usedChunks;
    // The attribute layout follows the mesh (the same for every model built by the asset tools).
    if (chunk.litLayout != &copies) {
        chunk.lit->setVertexAttribsFromMesh(copies);
        chunk.litLayout = &copies;
    }
    if (outlined && chunk.outlineLayout != &copies) {
        chunk.outline->setVertexAttribsFromMesh(copies);
        chunk.outlineLayout = &copies;
    }
    return &chunk;
}

void EffectSpriteBatch::copySharedOutlineValues(const hop::ProgramState* shared, Chunk& chunk) {
    const hop::UniformValue* color = shared ? shared->getUniform("u_outlineColor") : nullptr;
    const hop::UniformValue* width = shared ? shared->getUniform("u_outlineWidth") : nullptr;
    if (color && color->floats.size() >= 3)
        chunk.outline->setUniformVec3(chunk.outlineColor, hop::Vec3(color->floats[0], color->floats[1], color->floats[2]));
    if (width && !width->floats.empty()) chunk.outline->setUniformFloat(chunk.outlineWidth, width->floats[0]);
}

void EffectSpriteBatch::submit(Group& group, hop::RenderQueue& queue) {
    const size_t copies = group.vectors.size() / 4;
    const size_t perDraw = size_t(group.copiesPerDraw);
    const size_t indicesPerCopy = group.key.mesh->getIndexCount();
    const hop::Mat4 identity(1.0f);
    hop::RenderState outlineState;
    outlineState.cullFace = hop::CullFace::Front;
    outlineState.depthTest = true;
    outlineState.depthWrite = group.key.state.blendFunc == hop::BlendFunc::Disabled;
    outlineState.blendFunc = hop::BlendFunc::AlphaStraight;
    for (size_t start = 0; start < copies; start += perDraw) {
        const size_t count = std::min(perDraw, copies - start);
        Chunk* taken = takeChunk(*group.copies, group.key.outlined);
        if (!taken) return;
        Chunk& chunk = *taken;
        const glm::vec4* vectors = group.vectors.data() + start * 4;
        if (group.key.outlined) {
            copySharedOutlineValues(group.sharedOutline, chunk);
            chunk.outline->setUniformVec4Array(chunk.outlineCopies, vectors, count * 4);
            hop::MeshCommand rim;
            rim.init(group.key.globalZ, group.copies.get(), chunk.outline.get(), outlineState, identity);
            rim.setIndexCount(count * indicesPerCopy);
            queue.addCommand(rim);
        }
        group.first->setFrameUniforms(*chunk.lit, chunk.litUniforms, 0, queue);
        chunk.lit->setUniformVec4Array(chunk.litCopies, vectors, count * 4);
        hop::MeshCommand lit;
        lit.init(group.key.globalZ, group.copies.get(), chunk.lit.get(), group.key.state, identity);
        lit.setIndexCount(count * indicesPerCopy);
        queue.addCommand(lit);
    }
}

void EffectSpriteBatch::draw(hop::RenderQueue& queue, const hop::Mat4& /*transform*/, uint32_t /*flags*/) {
    flush(queue);
    m_passDrawn = true;
}

void EffectSpriteBatch::flush(hop::RenderQueue& queue) {
    beginPass(queue);
    // Opaque groups first, so translucent copies blend over every opaque one of the batch.
    for (int translucent = 0; translucent < 2; ++translucent) {
        for (Group& group : m_groups) {
            const bool groupTranslucent = group.key.state.blendFunc != hop::BlendFunc::Disabled;
            if (groupTranslucent != (translucent == 1) || group.vectors.empty()) continue;
            submit(group, queue);
        }
    }
    for (Group& group : m_groups) {
        group.vectors.clear();
        group.first = nullptr;
    }
}
