// A GLSL ES 1.00 vertex and fragment program: sources kept on the CPU, compiled on first use.
#include "engine/render/ShaderProgram.h"

#include "engine/core/Log.h"
#include "engine/render/GLResource.h"
#include "engine/render/VertexAttributes.h"

#include <GLES2/gl2.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace hop {

namespace {

// Builds shader programs lazily, at most once per GL context generation. The factories store
// source text, and nothing is compiled until link() runs, which use() and both location getters
// call first. link() compares generation numbers: a match returns at once, a new context builds
// again from the kept sources, and a generation that has failed is not tried again. Each build
// attempt starts by dropping the locations of the previous one, since they belong to a program
// that is gone. The uniform setters act on whichever program is current, so use() has to come
// before them.
bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Whether GLSL text has a main and braces that balance (comments skipped): enough to catch a
// file cut short or filled with something else, without a compiler.
bool looksLikeWholeShader(const std::string& text) {
    // Depth of open braces: "void main() { }" goes 0, 1, 0 and passes, while "}{" is rejected at
    // its first character even though its braces add up to zero.
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            // A line comment on the last line has no newline after it; that is a normal end of the
            // text, so the depth check below still decides.
            if (i == std::string::npos) break;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) return false;
            // Steps onto the closing slash and the loop's own ++i then passes it; otherwise that
            // slash could pair with a following / or * and be taken for a new comment.
            ++i;
        } else if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}' && --depth < 0) {
            return false;
        }
    }
    return depth == 0 && text.find("main") != std::string::npos;
}

// The compiler's or linker's message for a shader or a program.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The reported length includes the terminating zero. At least one byte is allocated, so an
    // object without a message still yields a valid empty string.
    std::vector<char> message(size_t(length > 1 ? length : 1), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, GLsizei(message.size()), nullptr, message.data());
    } else {
        glGetShaderInfoLog(object, GLsizei(message.size()), nullptr, message.data());
    }
    return message.data();
}

// A location from the cache, asking GL (and remembering the answer) the first time.
int cachedLocation(std::unordered_map<std::string, int>& cache, GLuint program, const std::string& name,
                   GLint (*query)(GLuint, const GLchar*)) {
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    int location = query(program, name.c_str());
    // An absent name is remembered as −1 too, so asking for it on every draw costs one GL query
    // per link.
    cache.emplace(name, location);
    return location;
}

// Returns a compiled shader that the caller must delete, or 0 after logging the compiler's message
// and deleting the failed object.
GLuint compileStage(GLenum stage, const std::string& source, const std::string& name) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        logWarning("ShaderProgram: %s shader of [%s] does not compile: %s",
            stage == GL_VERTEX_SHADER ? "vertex" : "fragment", name.c_str(), infoLog(shader, false).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram* ShaderProgram::createWithSources(const std::string& vertexSource, const std::string& fragmentSource,
                                                const std::string& name) {
    auto* program = new ShaderProgram();
    program->m_vertexSource = vertexSource;
    program->m_fragmentSource = fragmentSource;
    program->m_name = name;
    // The new program goes to autorelease, so the caller gets a plain pointer and must take a
    // reference to keep it.
    program->autorelease();
    return program;
}

ShaderProgram* ShaderProgram::createWithFiles(const std::string& vertexPath, const std::string& fragmentPath) {
    std::string vertex, fragment;
    if (!readText(vertexPath, vertex)) {
        logWarning("ShaderProgram: cannot read vertex shader [%s]", vertexPath.c_str());
        return nullptr;
    }
    if (!readText(fragmentPath, fragment)) {
        logWarning("ShaderProgram: cannot read fragment shader [%s]", fragmentPath.c_str());
        return nullptr;
    }
    // Without GL nothing compiles them, so a damaged file would pass unnoticed: a rough look
    // (a main, braces that close) says so now; with GL the compiler's message says it instead.
    if (getGLContextGeneration() == 0) {
        for (const auto* file : {&vertexPath, &fragmentPath}) {
            // Comparing addresses rather than strings pairs each path with the text read from it.
            // A failed check is only logged; the program is created all the same.
            const std::string& text = file == &vertexPath ? vertex : fragment;
            if (!looksLikeWholeShader(text)) {
                log("ShaderProgram: [%s] looks cut short or damaged (no main, or braces that do not close); "
                    "drawn with GL it will not compile and its effect is left out",
                    file->c_str());
            }
        }
    }
    return createWithSources(vertex, fragment, vertexPath + " + " + fragmentPath);
}

ShaderProgram::~ShaderProgram() {
    // A name from an earlier context generation is left alone: that context is gone, and the same
    // number may now belong to another object in the current one.
    if (m_glName && m_glGeneration == getGLContextGeneration()) glDeleteProgram(m_glName);
}

// Checks run from cheapest to dearest: no context, already linked here, already failed here, then
// a real build. Generation 0 must be turned away first, because it is also the initial value of
// m_failedGeneration and stands for "no context" rather than a failure.
bool ShaderProgram::link() {
    uint32_t generation = getGLContextGeneration();
    if (generation == 0) return false;
    if (m_glName && m_glGeneration == generation) return true;
    if (m_failedGeneration == generation) return false;
    // The old name is forgotten without glDeleteProgram because it came from another context.
    // Cached locations go with it, as a new link may number the uniforms differently.
    m_glName = 0;
    m_standard = StandardUniforms();
    m_uniformLocations.clear();
    m_attribLocations.clear();
    GLuint vertex = compileStage(GL_VERTEX_SHADER, m_vertexSource, m_name);
    // The fragment stage is skipped when the vertex stage fails, so the log shows one stage's
    // message at a time.
    GLuint fragment = vertex ? compileStage(GL_FRAGMENT_SHADER, m_fragmentSource, m_name) : 0;
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        // Remembering the failure keeps a broken program from being compiled and logged again on
        // every draw; a new context gets a fresh try.
        m_failedGeneration = generation;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Fixed locations for the standard names: one buffer layout fits every program.
    for (int i = 0; i < int(VertexAttrib::Count); ++i)
        glBindAttribLocation(program, GLuint(i), getStandardAttributeName(VertexAttrib(i)));
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them for deletion and frees them together
    // with the program, on the failure path below as well.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        logWarning("ShaderProgram: [%s] does not link: %s", m_name.c_str(), infoLog(program, true).c_str());
        glDeleteProgram(program);
        m_failedGeneration = generation;
        return false;
    }
    m_glName = program;
    m_glGeneration = generation;
    ++m_linkSerial;
    m_standard.modelViewProjection = glGetUniformLocation(program, "u_MVPMatrix");
    m_standard.modelView = glGetUniformLocation(program, "u_MVMatrix");
    m_standard.projection = glGetUniformLocation(program, "u_PMatrix");
    m_standard.normal = glGetUniformLocation(program, "u_NormalMatrix");
    m_standard.texture = glGetUniformLocation(program, "u_texture");
    return true;
}

bool ShaderProgram::use() {
    if (!link()) return false;
    glUseProgram(m_glName);
    return true;
}

int ShaderProgram::getUniformLocation(const std::string& name) {
    // Linking comes before the cache lookup so that after a context change the stale entries are
    // cleared instead of returned.
    if (!link()) return -1;
    return cachedLocation(m_uniformLocations, m_glName, name, glGetUniformLocation);
}

int ShaderProgram::getAttribLocation(const std::string& name) {
    if (!link()) return -1;
    return cachedLocation(m_attribLocations, m_glName, name, glGetAttribLocation);
}

void ShaderProgram::setUniformInt(int location, int value) {
    if (location >= 0) glUniform1i(location, value);
}

void ShaderProgram::setUniformFloat(int location, float value) {
    if (location >= 0) glUniform1f(location, value);
}

// `count` is the number of vectors, so `values` must hold components × count floats: 3 components
// with a count of 4 reads 12. A component number outside 1 to 4 uploads nothing.
void ShaderProgram::setUniformFloats(int location, int components, const float* values, int count) {
    if (location < 0) return;
    switch (components) {
    case 1: glUniform1fv(location, count, values); break;
    case 2: glUniform2fv(location, count, values); break;
    case 3: glUniform3fv(location, count, values); break;
    case 4: glUniform4fv(location, count, values); break;
    default: break;
    }
}

void ShaderProgram::setUniformMat3(int location, const float* columnMajor, int count) {
    if (location >= 0) glUniformMatrix3fv(location, count, GL_FALSE, columnMajor);
}

void ShaderProgram::setUniformMat4(int location, const float* columnMajor, int count) {
    if (location >= 0) glUniformMatrix4fv(location, count, GL_FALSE, columnMajor);
}

}  // namespace hop
