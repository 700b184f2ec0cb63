// Checks every shader of the engine, the assets and the game with glslangValidator as GLSL ES 1.00: Mesa gives
// a newer context than asked for and accepts newer shaders, so only this proves they run on GLES 2.
#include "engine/render/BuiltinShaders.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hop {
namespace {

namespace fs = std::filesystem;

struct Shader {
    std::string name;   // for messages
    std::string stage;  // "vert" or "frag"
    std::string source;
};

// Runs the validator on one shader, written into `dir`; returns its exit status and output.
int validate(const std::string& dir, const Shader& shader, std::string& output) {
    std::string safe = shader.name;
    for (char& c : safe)
        if (c == '/' || c == ' ' || c == ':') c = '_';
    fs::path file = fs::path(dir) / (safe + "." + shader.stage);
    {
        std::ofstream out(file);
        // Without a #version line GLSL ES means 1.00; the validator needs it said.
        if (shader.source.find("#version") == std::string::npos) out << "#version 100\n";
        out << shader.source;
    }
    std::string command = "glslangValidator " + file.string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        output = "cannot run glslangValidator";
        return -1;
    }
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), int(buffer.size()), pipe)) output += buffer.data();
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<Shader> collectShaders() {
    std::vector<Shader> shaders;
    for (const BuiltinShaderSource& builtin : getBuiltinShaderSources()) {
        shaders.push_back({std::string("builtin_") + builtin.name, "vert", builtin.vertex});
        shaders.push_back({std::string("builtin_") + builtin.name, "frag", builtin.fragment});
    }
    for (const char* top : {"engine", "assets", "game"}) {
        fs::path root = fs::path(HOP_SOURCE_DIR) / top;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (ext != ".vert" && ext != ".frag") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            shaders.push_back({fs::relative(entry.path(), HOP_SOURCE_DIR).replace_extension().string(), ext.substr(1), text.str()});
        }
    }
    return shaders;
}

TEST(ShaderValidationTest, ValidatorIsInstalled) {
    EXPECT_EQ(std::system("glslangValidator --version > /dev/null 2>&1"), 0)
        << "glslangValidator (package glslang-tools) is needed to check the shaders";
}

TEST(ShaderValidationTest, EveryShaderIsGlslEs100) {
    hop::test::ScratchFolder scratch;
    std::vector<Shader> shaders = collectShaders();
    ASSERT_GE(shaders.size(), getBuiltinShaderSources().size() * 2);
    for (const Shader& shader : shaders) {
        size_t version = shader.source.find("#version");
        if (version != std::string::npos) {
            EXPECT_EQ(shader.source.compare(version, 12, "#version 100"), 0)
                << shader.name << " declares a version other than 100";
        }
        std::string output;
        EXPECT_EQ(validate(scratch.path(), shader, output), 0) << shader.name << "." << shader.stage << ":\n" << output;
    }
}

// The check must be able to fail: a GLSL ES 3 construct is refused.
TEST(ShaderValidationTest, RefusesShadersThatNeedMoreThanGles2) {
    hop::test::ScratchFolder scratch;
    std::string output;
    Shader newer{"negative_check", "frag", "precision mediump float;\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n"};
    EXPECT_NE(validate(scratch.path(), newer, output), 0) << output;
    Shader integerOps{"negative_bits", "vert", "void main() { int a = 3 << 1; gl_Position = vec4(float(a)); }\n"};
    output.clear();
    EXPECT_NE(validate(scratch.path(), integerOps, output), 0) << output;
}

}  // namespace
}  // namespace hop
