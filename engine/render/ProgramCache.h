// Shader programs by name: the engine's built-in programs and those the game adds.
#pragma once

#include "engine/render/ShaderProgram.h"

#include <string>
#include <unordered_map>

namespace hop {

class ProgramCache {
public:
    static ProgramCache& getInstance();

    /// The program of that name; built-in programs (see BuiltinShaders.h) are made on first
    /// request. Null when nothing has that name.
    ShaderProgram* getProgram(const std::string& name);
    /// Stores a program under a name (replacing any); the cache holds a reference.
    void addProgram(ShaderProgram* program, const std::string& name);
    /// The cached program, or one read from the two files and cached; null when a file is missing.
    ShaderProgram* loadProgram(const std::string& name, const std::string& vertexPath,
                               const std::string& fragmentPath);
    void removeProgram(const std::string& name);
    /// Drops every program (built-ins come back on request).
    void clear();

private:
    std::unordered_map<std::string, RefPtr<ShaderProgram>> m_programs;
};

}  // namespace hop
