// The uniform values and vertex-attribute bindings one draw gives one shader program.
#include "engine/render/ProgramState.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/ViewMatrices.h"

#include <GLES2/gl2.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <unordered_map>

namespace hop {

namespace {

// Collects named uniform values and vertex-attribute bindings, then sends them to GL in one pass
// when a draw applies them. Setters find or add an entry by name, or reach it directly through a
// slot index, and store the value without touching GL. Applying makes the program current, looks
// up locations that are not yet known, uploads transforms and values, and sets up the attribute
// arrays. Locations are kept between draws and dropped when the program's link serial changes. The
// current view matrices, the shared states and the mask of enabled arrays are common to every
// state.
ViewMatrices g_viewMatrices;

std::unordered_map<ShaderProgram*, RefPtr<ProgramState>>& sharedStates() {
    static std::unordered_map<ShaderProgram*, RefPtr<ProgramState>> states;
    return states;
}

// Attribute arrays left enabled by the last apply, so the next one disables only what it drops.
uint32_t g_enabledArrays = 0;

int componentsOf(UniformValue::Kind kind) {
    switch (kind) {
    case UniformValue::Kind::Vec2: return 2;
    case UniformValue::Kind::Vec3: return 3;
    case UniformValue::Kind::Vec4: return 4;
    default: return 1;
    }
}

}  // namespace

const ViewMatrices& getCurrentViewMatrices() { return g_viewMatrices; }
void setCurrentViewMatrices(const ViewMatrices& matrices) { g_viewMatrices = matrices; }

ProgramState* ProgramState::create(ShaderProgram* program) {
    if (!program) {
        logWarning("ProgramState: no program given");
        return nullptr;
    }
    auto* state = new ProgramState(program);
    state->autorelease();
    return state;
}

// Returns the one state kept for this program, so values set through it are seen by everyone else
// who asks for the same program's shared state. Use create for values that belong to a single
// owner.
ProgramState* ProgramState::getShared(ShaderProgram* program) {
    if (!program) {
        logWarning("ProgramState: no program given");
        return nullptr;
    }
    auto& states = sharedStates();
    auto it = states.find(program);
    if (it != states.end()) return it->second.get();
    auto* state = new ProgramState(program);
    states.emplace(program, RefPtr<ProgramState>(state));
    state->release();  // the map's reference is the one that stays
    return state;
}

void ProgramState::clearShared() { sharedStates().clear(); }

ProgramState::UniformEntry* ProgramState::findEntry(const std::string& name) {
    for (UniformEntry& entry : m_uniforms)
        if (entry.name == name) return &entry;
    return nullptr;
}

// Finds or adds the entry and hands back its value, ready to be written as the given kind. The
// reference is good only until another entry is added, because the vector may then move its
// storage.
UniformValue& ProgramState::slot(const std::string& name, UniformValue::Kind kind) {
    UniformEntry* entry = findEntry(name);
    if (!entry) {
        m_uniforms.push_back(UniformEntry{name, UniformValue(), false, kUnresolved});
        entry = &m_uniforms.back();
        entry->value.kind = kind;
        return entry->value;
    }
    // Setting a value brings back an entry that was removed or was only reserved by
    // findUniformSlot.
    entry->removed = false;
    // Models set their uniforms every frame: a value of the same kind is overwritten in place,
    // keeping its storage.
    if (entry->value.kind != kind) {
        // A fresh value lets go of what the old kind held, such as a texture reference or a
        // callback.
        entry->value = UniformValue();
        entry->value.kind = kind;
    }
    return entry->value;
}

// Same as the lookup by name but without the search. The slot must come from findUniformSlot on
// this same state, as the index is used unchecked.
UniformValue& ProgramState::slot(UniformSlot slot, UniformValue::Kind kind) {
    UniformEntry& entry = m_uniforms[slot.index];
    entry.removed = false;
    if (entry.value.kind != kind) {
        entry.value = UniformValue();
        entry.value.kind = kind;
    }
    return entry.value;
}

// Reserves an entry if the name is new and returns its index. An index stays right when the vector
// grows, where a pointer would not.
UniformSlot ProgramState::findUniformSlot(const std::string& name) {
    if (!findEntry(name)) {
        // No value yet: an empty float list uploads nothing until the first set.
        m_uniforms.push_back(UniformEntry{name, UniformValue(), true, kUnresolved});
    }
    // Searches again rather than keeping the earlier result, since adding the entry may have moved
    // the array.
    return UniformSlot{uint32_t(findEntry(name) - m_uniforms.data())};
}

// n counts floats while count counts array elements: four vec3 values give n = 12 and count = 4.
// Assigning into the existing vector reuses its memory when the size fits.
void ProgramState::setFloats(UniformValue& value, const float* values, size_t n, int count) {
    value.floats.assign(values, values + n);
    value.count = count;
}

void ProgramState::setUniformInt(const std::string& name, int v) { slot(name, UniformValue::Kind::Int).intValue = v; }
void ProgramState::setUniformFloat(const std::string& name, float v) {
    setFloats(slot(name, UniformValue::Kind::Float), &v, 1, 1);
}
void ProgramState::setUniformVec2(const std::string& name, const glm::vec2& v) {
    setFloats(slot(name, UniformValue::Kind::Vec2), glm::value_ptr(v), 2, 1);
}
void ProgramState::setUniformVec3(const std::string& name, const glm::vec3& v) {
    setFloats(slot(name, UniformValue::Kind::Vec3), glm::value_ptr(v), 3, 1);
}
void ProgramState::setUniformVec4(const std::string& name, const glm::vec4& v) {
    setFloats(slot(name, UniformValue::Kind::Vec4), glm::value_ptr(v), 4, 1);
}
void ProgramState::setUniformMat3(const std::string& name, const glm::mat3& v) {
    setFloats(slot(name, UniformValue::Kind::Mat3), glm::value_ptr(v), 9, 1);
}
void ProgramState::setUniformMat4(const std::string& name, const glm::mat4& v) {
    setFloats(slot(name, UniformValue::Kind::Mat4), glm::value_ptr(v), 16, 1);
}
void ProgramState::setUniformFloatArray(const std::string& name, const std::vector<float>& values) {
    setFloats(slot(name, UniformValue::Kind::Float), values.data(), values.size(), int(values.size()));
}
void ProgramState::setUniformVec3Array(const std::string& name, const std::vector<glm::vec3>& values) {
    // An empty vector has no element 0 to point at. It leaves the float list empty, which apply
    // skips, so the program keeps whatever value it had.
    setFloats(slot(name, UniformValue::Kind::Vec3), values.empty() ? nullptr : glm::value_ptr(values[0]),
              values.size() * 3, int(values.size()));
}

void ProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    slot(name, UniformValue::Kind::Texture).texture = RefPtr<Texture2D>(texture);
}

void ProgramState::setUniformTextureCube(const std::string& name, TextureCube* texture) {
    slot(name, UniformValue::Kind::TextureCube).textureCube = RefPtr<TextureCube>(texture);
}

void ProgramState::setUniformCallback(const std::string& name, UniformCallback callback) {
    slot(name, UniformValue::Kind::Callback).callback = std::move(callback);
}

void ProgramState::setUniformVec3(UniformSlot s, const glm::vec3& v) {
    setFloats(slot(s, UniformValue::Kind::Vec3), glm::value_ptr(v), 3, 1);
}
void ProgramState::setUniformVec4(UniformSlot s, const glm::vec4& v) {
    setFloats(slot(s, UniformValue::Kind::Vec4), glm::value_ptr(v), 4, 1);
}
void ProgramState::setUniformVec3Array(UniformSlot s, const glm::vec3* values, size_t count) {
    setFloats(slot(s, UniformValue::Kind::Vec3), count ? glm::value_ptr(values[0]) : nullptr, count * 3, int(count));
}
void ProgramState::setUniformFloat(UniformSlot s, float v) { setFloats(slot(s, UniformValue::Kind::Float), &v, 1, 1); }
void ProgramState::setUniformVec4Array(UniformSlot s, const glm::vec4* values, size_t count) {
    setFloats(slot(s, UniformValue::Kind::Vec4), count ? glm::value_ptr(values[0]) : nullptr, count * 4, int(count));
}
void ProgramState::setUniformTexture(UniformSlot s, Texture2D* texture) {
    RefPtr<Texture2D>& held = slot(s, UniformValue::Kind::Texture).texture;
    // Setting the same texture again each frame skips the reference counting.
    if (held.get() != texture) held = RefPtr<Texture2D>(texture);
}

// Empties the entry but leaves it in the list, because erasing it would shift the entries after it
// and make their slots point at the wrong uniforms.
void ProgramState::removeUniform(const std::string& name) {
    if (UniformEntry* entry = findEntry(name)) {
        entry->value = UniformValue();
        entry->removed = true;
    }
}

const UniformValue* ProgramState::getUniform(const std::string& name) const {
    for (const UniformEntry& entry : m_uniforms)
        if (entry.name == name && !entry.removed) return &entry.value;
    return nullptr;
}

// Replacing a binding of the same name keeps its cached location, which depends on the name alone.
// A new binding clears the location list so that the next apply looks them all up.
void ProgramState::setVertexAttribPointer(const std::string& name, int size, uint32_t type, bool normalized,
                                          int stride, size_t offset) {
    for (VertexAttribBinding& binding : m_attributes) {
        if (binding.name == name) {
            binding = VertexAttribBinding{name, size, type, normalized, stride, offset};
            return;
        }
    }
    m_attributes.push_back(VertexAttribBinding{name, size, type, normalized, stride, offset});
    m_attributeLocations.clear();
}

void ProgramState::setVertexAttribsFromMesh(const Mesh& mesh) {
    clearVertexAttribs();
    // Running byte offset that follows the mesh's own order: a 3-float position starts at 0 and
    // the attribute after it at 12.
    size_t offset = 0;
    for (const MeshVertexAttribute& a : mesh.getVertexAttributes()) {
        setVertexAttribPointer(getStandardAttributeName(a.kind), a.size, a.type, false, mesh.getVertexSizeInBytes(),
                               offset);
        offset += size_t(a.getSizeInBytes());
    }
    // Sized with the bindings, so the first draw only fills it in.
    m_attributeLocations.reserve(m_attributes.size());
}

// Uses the camera set last through setCurrentViewMatrices, so that call has to come before the
// draw.
bool ProgramState::apply(const glm::mat4& modelTransform) {
    const ViewMatrices& camera = getCurrentViewMatrices();
    return applyWithMatrices(camera.view * modelTransform, camera.projection);
}

// Forgets all cached locations, since linking again may number uniforms and attributes
// differently. The serial is stored so that this happens once per link.
void ProgramState::refreshLocations(ShaderProgram& program) {
    for (UniformEntry& entry : m_uniforms) entry.location = kUnresolved;
    m_attributeLocations.clear();
    m_locationsLinkSerial = program.getLinkSerial();
}

// Sends everything to GL for the next draw call. The mesh's vertex buffer must be bound before
// this, because each attribute pointer refers to the buffer bound at that moment. Returns false,
// with nothing uploaded, when there is no program or it cannot be used.
bool ProgramState::applyWithMatrices(const glm::mat4& modelView, const glm::mat4& projection, int firstTextureUnit) {
    ShaderProgram* program = m_program.get();
    if (!program || !program->use()) return false;
    if (m_locationsLinkSerial != program->getLinkSerial()) refreshLocations(*program);

    // Standard transform uniforms, uploaded when the program declares them.
    const ShaderProgram::StandardUniforms& standard = program->getStandardUniforms();
    // The test saves the matrix product for programs that do not declare this uniform; GL itself
    // ignores a location of -1.
    if (standard.modelViewProjection >= 0)
        program->setUniformMat4(standard.modelViewProjection, glm::value_ptr(projection * modelView));
    program->setUniformMat4(standard.modelView, glm::value_ptr(modelView));
    program->setUniformMat4(standard.projection, glm::value_ptr(projection));
    if (standard.normal >= 0) {
        // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling: a
        // model stretched by 2 along x has the x part of its normals multiplied by 0.5. Shaders
        // still need to normalize the result.
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(modelView)));
        program->setUniformMat3(standard.normal, glm::value_ptr(normal));
    }

    // Each texture that the program uses takes the next unit, in entry order. A caller with
    // textures of its own on the lower units passes a higher first unit to keep them bound.
    int unit = firstTextureUnit;
    for (UniformEntry& entry : m_uniforms) {
        if (entry.removed) continue;
        if (entry.location == kUnresolved) entry.location = program->getUniformLocation(entry.name);
        const int location = entry.location;
        UniformValue& v = entry.value;
        // A uniform the program lacks is skipped and takes no texture unit. Callbacks still run,
        // with the negative location, as they may do work beyond setting this one uniform.
        if (location < 0 && v.kind != UniformValue::Kind::Callback) continue;
        switch (v.kind) {
        case UniformValue::Kind::Int: program->setUniformInt(location, v.intValue); break;
        case UniformValue::Kind::Float:
        case UniformValue::Kind::Vec2:
        case UniformValue::Kind::Vec3:
        case UniformValue::Kind::Vec4:
            if (!v.floats.empty()) program->setUniformFloats(location, componentsOf(v.kind), v.floats.data(), v.count);
            break;
        case UniformValue::Kind::Mat3: program->setUniformMat3(location, v.floats.data(), v.count); break;
        case UniformValue::Kind::Mat4: program->setUniformMat4(location, v.floats.data(), v.count); break;
        case UniformValue::Kind::Texture:
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            // A null texture binds 0 and still uses up a unit, so the sampler does not read a
            // texture left there by an earlier draw.
            glBindTexture(GL_TEXTURE_2D, v.texture ? v.texture->getGLName() : 0);
            program->setUniformInt(location, unit++);
            break;
        case UniformValue::Kind::TextureCube:
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_CUBE_MAP, v.textureCube ? v.textureCube->getGLName() : 0);
            program->setUniformInt(location, unit++);
            break;
        case UniformValue::Kind::Callback:
            if (v.callback) v.callback(program, location);
            break;
        }
    }
    // Puts unit 0 back as the active one, so later code that binds a texture without choosing a
    // unit does not replace one of these.
    glActiveTexture(GL_TEXTURE0);

    // The sizes differ after a binding was added or the locations were refreshed. Both lists share
    // the same order, so position i in one belongs to position i in the other.
    if (m_attributeLocations.size() != m_attributes.size()) {
        m_attributeLocations.clear();
        for (const VertexAttribBinding& binding : m_attributes)
            m_attributeLocations.push_back(program->getAttribLocation(binding.name));
    }
    uint32_t enabled = 0;
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        const VertexAttribBinding& binding = m_attributes[i];
        const int location = m_attributeLocations[i];
        // Skips attributes the program does not use, and locations that have no bit in the 32-bit
        // mask.
        if (location < 0 || location >= 32) continue;
        glEnableVertexAttribArray(GLuint(location));
        // With a buffer bound, the last argument is a byte offset into that buffer, which is why a
        // number is cast to a pointer.
        glVertexAttribPointer(GLuint(location), binding.size, binding.type, binding.normalized ? GL_TRUE : GL_FALSE,
                              binding.stride, reinterpret_cast<const void*>(binding.offset));
        enabled |= 1u << location;
    }
    for (int location = 0; location < 32; ++location) {
        uint32_t bit = 1u << location;
        // Compares with the previous draw's mask: if locations 0, 1 and 2 were on and this draw
        // uses 0 and 2, only 1 is turned off. An array left on could make GL read past a buffer
        // that this draw does not supply.
        if ((g_enabledArrays & bit) && !(enabled & bit)) glDisableVertexAttribArray(GLuint(location));
    }
    // The mask is shared by all states because enabled arrays belong to the context, not to a
    // program. Code that enables arrays elsewhere is not seen by it.
    g_enabledArrays = enabled;
    // Meshes without colours or normals read these constants instead.
    if (!(enabled & (1u << int(VertexAttrib::Color)))) glVertexAttrib4f(GLuint(VertexAttrib::Color), 1, 1, 1, 1);
    // A disabled array makes the shader read this constant for every vertex, here a normal along
    // +z. The enum value serves directly as the attribute location.
    if (!(enabled & (1u << int(VertexAttrib::Normal)))) glVertexAttrib4f(GLuint(VertexAttrib::Normal), 0, 0, 1, 0);
    return true;
}

}  // namespace hop
