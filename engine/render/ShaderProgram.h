// A GLSL ES 1.00 vertex and fragment program: sources kept on the CPU, compiled on first use.
#pragma once

#include "engine/core/RefCounted.h"

#include <string>
#include <unordered_map>

namespace hop {

class ShaderProgram : public RefCounted {
public:
    /// Locations of the uniforms every draw may set, looked up once per link (−1 where absent).
    struct StandardUniforms {
        int modelViewProjection = -1;  ///< u_MVPMatrix
        int modelView = -1;            ///< u_MVMatrix
        int projection = -1;           ///< u_PMatrix
        int normal = -1;               ///< u_NormalMatrix
        int texture = -1;              ///< u_texture
    };

    /// A program from two GLSL ES 1.00 sources; `name` is used in log lines. Never null.
    static ShaderProgram* createWithSources(const std::string& vertexSource, const std::string& fragmentSource,
                                            const std::string& name = {});
    /// Reads both files now; null and a log line naming the file when one cannot be read.
    static ShaderProgram* createWithFiles(const std::string& vertexPath, const std::string& fragmentPath);
    ~ShaderProgram() override;

    const std::string& getName() const { return m_name; }
    const std::string& getVertexSource() const { return m_vertexSource; }
    const std::string& getFragmentSource() const { return m_fragmentSource; }

    // GL side (only while drawing)
    /// Compiles and links in the current context (once per context); false headless, or after
    /// logging the compiler's message once when the sources do not build.
    bool link();
    /// Links if needed and makes the program current; false when it cannot.
    bool use();
    uint32_t getGLName() const { return m_glName; }
    /// Counts the successful links of this program: locations cached under one value are valid
    /// until it changes.
    uint32_t getLinkSerial() const { return m_linkSerial; }
    /// The standard uniforms' locations of the current link (all −1 before one).
    const StandardUniforms& getStandardUniforms() const { return m_standard; }
    /// The location of a uniform, −1 when the program has none by that name (cached).
    int getUniformLocation(const std::string& name);
    /// The location of an attribute, −1 when absent (cached). Standard names sit at their fixed locations.
    int getAttribLocation(const std::string& name);

    // Uniform upload by location (the program must be current; −1 is ignored)
    void setUniformInt(int location, int value);
    void setUniformFloat(int location, float value);
    void setUniformFloats(int location, int components, const float* values, int count = 1);
    void setUniformMat3(int location, const float* columnMajor, int count = 1);
    void setUniformMat4(int location, const float* columnMajor, int count = 1);

private:
    ShaderProgram() = default;

    std::string m_name;
    std::string m_vertexSource;
    std::string m_fragmentSource;
    uint32_t m_glName = 0;
    uint32_t m_glGeneration = 0;
    uint32_t m_failedGeneration = 0;
    uint32_t m_linkSerial = 0;
    StandardUniforms m_standard;
    std::unordered_map<std::string, int> m_uniformLocations;
    std::unordered_map<std::string, int> m_attribLocations;
};

}  // namespace hop
