// Shader programs by name: the engine's built-in programs and those the game adds.
#include "engine/render/ProgramCache.h"

#include "engine/render/BuiltinShaders.h"

namespace hop {

// Keeps one shared table of shader programs by name, in which lookups fall back to the built-in
// sources and compile a match on demand. The table holds a reference to each program, so a
// returned pointer needs its own reference to outlive removal, replacement or clear.
ProgramCache& ProgramCache::getInstance() {
    static ProgramCache cache;
    return cache;
}

ShaderProgram* ProgramCache::getProgram(const std::string& name) {
    auto it = m_programs.find(name);
    if (it != m_programs.end()) return it->second.get();
    for (const BuiltinShaderSource& source : getBuiltinShaderSources()) {
        if (name == source.name) {
            ShaderProgram* program = ShaderProgram::createWithSources(source.vertex, source.fragment, source.name);
            addProgram(program, name);
            return program;
        }
    }
    return nullptr;
}

void ProgramCache::addProgram(ShaderProgram* program, const std::string& name) {
    // A program that failed to build is not stored, so the next request for its name tries again.
    if (!program) return;
    m_programs[name] = RefPtr<ShaderProgram>(program);
}

ShaderProgram* ProgramCache::loadProgram(const std::string& name, const std::string& vertexPath,
                                         const std::string& fragmentPath) {
    // A cached or built-in program of this name wins, and the two paths are then not read.
    if (ShaderProgram* program = getProgram(name)) return program;
    ShaderProgram* program = ShaderProgram::createWithFiles(vertexPath, fragmentPath);
    addProgram(program, name);
    return program;
}

void ProgramCache::removeProgram(const std::string& name) { m_programs.erase(name); }

void ProgramCache::clear() { m_programs.clear(); }

}  // namespace hop
