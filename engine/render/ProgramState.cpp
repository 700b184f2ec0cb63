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

UniformValue& ProgramState::slot(const std::string& name, UniformValue::Kind kind) {
    for (auto& entry : m_uniforms) {
        if (entry.first == name) {
            // Models set their uniforms every frame: a value of the same kind is overwritten in
            // place, keeping its storage.
            if (entry.second.kind != kind) {
                entry.second = UniformValue();
                entry.second.kind = kind;
            }
            return entry.second;
        }
    }
    m_uniforms.emplace_back(name, UniformValue());
    m_uniforms.back().second.kind = kind;
    return m_uniforms.back().second;
}

void ProgramState::setFloats(const std::string& name, UniformValue::Kind kind, const float* values, size_t n,
                             int count) {
    UniformValue& value = slot(name, kind);
    value.floats.assign(values, values + n);
    value.count = count;
}

void ProgramState::setUniformInt(const std::string& name, int v) { slot(name, UniformValue::Kind::Int).intValue = v; }
void ProgramState::setUniformFloat(const std::string& name, float v) {
    setFloats(name, UniformValue::Kind::Float, &v, 1, 1);
}
void ProgramState::setUniformVec2(const std::string& name, const glm::vec2& v) {
    setFloats(name, UniformValue::Kind::Vec2, glm::value_ptr(v), 2, 1);
}
void ProgramState::setUniformVec3(const std::string& name, const glm::vec3& v) {
    setFloats(name, UniformValue::Kind::Vec3, glm::value_ptr(v), 3, 1);
}
void ProgramState::setUniformVec4(const std::string& name, const glm::vec4& v) {
    setFloats(name, UniformValue::Kind::Vec4, glm::value_ptr(v), 4, 1);
}
void ProgramState::setUniformMat3(const std::string& name, const glm::mat3& v) {
    setFloats(name, UniformValue::Kind::Mat3, glm::value_ptr(v), 9, 1);
}
void ProgramState::setUniformMat4(const std::string& name, const glm::mat4& v) {
    setFloats(name, UniformValue::Kind::Mat4, glm::value_ptr(v), 16, 1);
}
void ProgramState::setUniformFloatArray(const std::string& name, const std::vector<float>& values) {
    setFloats(name, UniformValue::Kind::Float, values.data(), values.size(), int(values.size()));
}
void ProgramState::setUniformVec3Array(const std::string& name, const std::vector<glm::vec3>& values) {
    setFloats(name, UniformValue::Kind::Vec3, values.empty() ? nullptr : glm::value_ptr(values[0]), values.size() * 3,
              int(values.size()));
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

void ProgramState::removeUniform(const std::string& name) {
    for (auto it = m_uniforms.begin(); it != m_uniforms.end(); ++it) {
        if (it->first == name) {
            m_uniforms.erase(it);
            return;
        }
    }
}

const UniformValue* ProgramState::getUniform(const std::string& name) const {
    for (const auto& entry : m_uniforms)
        if (entry.first == name) return &entry.second;
    return nullptr;
}

void ProgramState::setVertexAttribPointer(const std::string& name, int size, uint32_t type, bool normalized,
                                          int stride, size_t offset) {
    for (VertexAttribBinding& binding : m_attributes) {
        if (binding.name == name) {
            binding = VertexAttribBinding{name, size, type, normalized, stride, offset};
            return;
        }
    }
    m_attributes.push_back(VertexAttribBinding{name, size, type, normalized, stride, offset});
}

void ProgramState::setVertexAttribsFromMesh(const Mesh& mesh) {
    m_attributes.clear();
    size_t offset = 0;
    for (const MeshVertexAttribute& a : mesh.getVertexAttributes()) {
        setVertexAttribPointer(getStandardAttributeName(a.kind), a.size, a.type, false, mesh.getVertexSizeInBytes(),
                               offset);
        offset += size_t(a.getSizeInBytes());
    }
}

bool ProgramState::apply(const glm::mat4& modelTransform) {
    const ViewMatrices& camera = getCurrentViewMatrices();
    return applyWithMatrices(camera.view * modelTransform, camera.projection);
}

bool ProgramState::applyWithMatrices(const glm::mat4& modelView, const glm::mat4& projection, int firstTextureUnit) {
    ShaderProgram* program = m_program.get();
    if (!program || !program->use()) return false;

    // Standard transform uniforms, uploaded when the program declares them.
    program->setUniformMat4(program->getUniformLocation("u_MVPMatrix"), glm::value_ptr(projection * modelView));
    program->setUniformMat4(program->getUniformLocation("u_MVMatrix"), glm::value_ptr(modelView));
    program->setUniformMat4(program->getUniformLocation("u_PMatrix"), glm::value_ptr(projection));
    int normalLocation = program->getUniformLocation("u_NormalMatrix");
    if (normalLocation >= 0) {
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(modelView)));
        program->setUniformMat3(normalLocation, glm::value_ptr(normal));
    }

    int unit = firstTextureUnit;
    for (auto& entry : m_uniforms) {
        int location = program->getUniformLocation(entry.first);
        UniformValue& v = entry.second;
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
    glActiveTexture(GL_TEXTURE0);

    uint32_t enabled = 0;
    for (const VertexAttribBinding& binding : m_attributes) {
        int location = program->getAttribLocation(binding.name);
        if (location < 0 || location >= 32) continue;
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), binding.size, binding.type, binding.normalized ? GL_TRUE : GL_FALSE,
                              binding.stride, reinterpret_cast<const void*>(binding.offset));
        enabled |= 1u << location;
    }
    for (int location = 0; location < 32; ++location) {
        uint32_t bit = 1u << location;
        if ((g_enabledArrays & bit) && !(enabled & bit)) glDisableVertexAttribArray(GLuint(location));
    }
    g_enabledArrays = enabled;
    // Meshes without colours or normals read these constants instead.
    if (!(enabled & (1u << int(VertexAttrib::Color)))) glVertexAttrib4f(GLuint(VertexAttrib::Color), 1, 1, 1, 1);
    if (!(enabled & (1u << int(VertexAttrib::Normal)))) glVertexAttrib4f(GLuint(VertexAttrib::Normal), 0, 0, 1, 0);
    return true;
}

}  // namespace hop
