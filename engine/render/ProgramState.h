// The uniform values and vertex-attribute bindings one draw gives one shader program.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCube.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <string>
#include <vector>

namespace hop {

class Mesh;

/// Uploads a uniform itself when the state is applied (the program is current then).
using UniformCallback = std::function<void(ShaderProgram* program, int location)>;

/// One stored uniform value; floats hold vectors and matrices column by column.
struct UniformValue {
    enum class Kind { Int, Float, Vec2, Vec3, Vec4, Mat3, Mat4, Texture, TextureCube, Callback };
    Kind kind = Kind::Float;
    std::vector<float> floats;  ///< count × components
    int count = 1;              ///< array length
    int intValue = 0;
    RefPtr<Texture2D> texture;
    RefPtr<TextureCube> textureCube;
    UniformCallback callback;
};

/// How one attribute is read from the bound GL_ARRAY_BUFFER.
struct VertexAttribBinding {
    std::string name;
    int size = 3;
    uint32_t type = 0x1406;  // float
    bool normalized = false;
    int stride = 0;
    size_t offset = 0;
};

/// A uniform of one program state found once by name, for setting it every frame without a
/// lookup. Valid while the state lives and the uniform is not removed.
struct UniformSlot {
    uint32_t index = UINT32_MAX;
    bool isValid() const { return index != UINT32_MAX; }
};

class ProgramState : public RefCounted {
public:
    /// A new state of its own for the program (null program: null and a log line).
    static ProgramState* create(ShaderProgram* program);
    /// The one state shared by everybody who asks for this program (made on first request).
    static ProgramState* getShared(ShaderProgram* program);
    /// Forgets the shared states (tests).
    static void clearShared();

    ShaderProgram* getProgram() const { return m_program.get(); }

    // Uniform values by name (kept until replaced; uploaded on every apply)
    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, const glm::vec2& value);
    void setUniformVec3(const std::string& name, const glm::vec3& value);
    void setUniformVec4(const std::string& name, const glm::vec4& value);
    void setUniformMat3(const std::string& name, const glm::mat3& value);
    void setUniformMat4(const std::string& name, const glm::mat4& value);
    void setUniformFloatArray(const std::string& name, const std::vector<float>& values);
    void setUniformVec3Array(const std::string& name, const std::vector<glm::vec3>& values);
    /// A sampler2D; units are given in the order textures were first set. Null unbinds it.
    void setUniformTexture(const std::string& name, Texture2D* texture);
    void setUniformTextureCube(const std::string& name, TextureCube* texture);
    /// The callback uploads the value itself each time the state is applied.
    void setUniformCallback(const std::string& name, UniformCallback callback);
    /// Drops a uniform; slots found before stay valid and name nothing until it is set again.
    void removeUniform(const std::string& name);

    // Uniform values by slot (per-frame values, no name lookup and no allocation once sized)
    /// The slot of a uniform, made (with no value yet, so nothing is uploaded) when missing.
    UniformSlot findUniformSlot(const std::string& name);
    void setUniformFloat(UniformSlot slot, float value);
    void setUniformVec3(UniformSlot slot, const glm::vec3& value);
    void setUniformVec4(UniformSlot slot, const glm::vec4& value);
    void setUniformVec3Array(UniformSlot slot, const glm::vec3* values, size_t count);
    /// Uploads the first `count` elements of a vec4 array (a shorter list than the last one set
    /// reuses its storage).
    void setUniformVec4Array(UniformSlot slot, const glm::vec4* values, size_t count);
    void setUniformTexture(UniformSlot slot, Texture2D* texture);
    /// The stored value, null when none (for inspection and tests).
    const UniformValue* getUniform(const std::string& name) const;

    // Vertex attributes
    void setVertexAttribPointer(const std::string& name, int size, uint32_t type, bool normalized, int stride,
                                size_t offset);
    /// Binds every attribute of the mesh under its standard name, interleaved in the mesh's order.
    void setVertexAttribsFromMesh(const Mesh& mesh);
    void clearVertexAttribs() {
        m_attributes.clear();
        m_attributeLocations.clear();
    }
    const std::vector<VertexAttribBinding>& getVertexAttribs() const { return m_attributes; }

    // Applying (only while drawing, with the vertex buffer bound)
    /// Uses the program and uploads the standard matrices for a model transform under the current
    /// camera pass, then the uniforms and the attribute pointers. False when the program cannot be
    /// used (headless or a shader that does not build).
    bool apply(const glm::mat4& modelTransform);
    /// The same with the model-view and projection given directly.
    /// Texture uniforms take units from `firstTextureUnit` on (the quad batcher keeps unit 0).
    bool applyWithMatrices(const glm::mat4& modelView, const glm::mat4& projection, int firstTextureUnit = 0);

private:
    // A location not looked up yet (−1 is GL's "absent").
    static constexpr int kUnresolved = -2;
    struct UniformEntry {
        std::string name;
        UniformValue value;
        bool removed = false;  // kept in place so slots stay valid; skipped when applied
        int location = kUnresolved;
    };

    explicit ProgramState(ShaderProgram* program) : m_program(program) {}
    UniformEntry* findEntry(const std::string& name);
    UniformValue& slot(const std::string& name, UniformValue::Kind kind);
    UniformValue& slot(UniformSlot slot, UniformValue::Kind kind);
    void setFloats(UniformValue& value, const float* values, size_t n, int count);
    /// Looks the locations up again after the program was linked anew.
    void refreshLocations(ShaderProgram& program);

    RefPtr<ShaderProgram> m_program;
    std::vector<UniformEntry> m_uniforms;
    std::vector<VertexAttribBinding> m_attributes;
    std::vector<int> m_attributeLocations;  // per binding; emptied when the bindings change
    uint32_t m_locationsLinkSerial = 0;     // the program's link the cached locations belong to
};

}  // namespace hop
