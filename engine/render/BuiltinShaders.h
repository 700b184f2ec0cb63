// The GLSL ES 1.00 sources of the engine's own programs.
#pragma once

#include <vector>

namespace hop {

/// Names of the built-in programs in the program cache.
namespace builtinProgram {
/// Batched 2D quads: a_position (view space), a_color (premultiplied), a_texCoord; u_texture.
constexpr const char* Sprite = "hop_sprite";
/// Untextured coloured geometry: a_position, a_color.
constexpr const char* Color = "hop_color";
/// Lit 3D models: colour = u_color × a_color × u_texture, lit by u_ambientColor and up to four
/// directional lights (u_dirLightDirection[i] in view space, u_dirLightColor[i]).
constexpr const char* Model = "hop_model";
/// Sky boxes: a_position of a unit cube, u_cubeTexture, drawn at the far plane.
constexpr const char* SkyBox = "hop_skybox";
/// Many placements of one model in one draw: a mesh of copies (Mesh::createCopies) whose copy i
/// is placed and tinted by u_copies[4i … 4i+3] (the three rows of its node-to-world transform,
/// then its colour and opacity, 0..1); lit like `Model`, drawn with the identity as the model
/// transform (so u_MVPMatrix is the pass's view-projection).
constexpr const char* ModelCopies = "hop_model_copies";
}  // namespace builtinProgram

/// Directional lights one model draw takes at most (the rest are ignored).
constexpr int kMaxDirectionalLights = 4;

/// Copies one draw of `ModelCopies` places: 4 vectors each, so with the program's other 16 the
/// vertex shader needs 240 uniform vectors (GLES 2 promises 128; phones commonly have 256 or more).
constexpr int kModelCopiesPerDraw = 56;
/// The uniform vectors `ModelCopies` (and a program laid out like it) declares.
constexpr int kModelCopiesUniformVectors = 4 * kModelCopiesPerDraw + 16;

struct BuiltinShaderSource {
    const char* name;
    const char* vertex;
    const char* fragment;
};

/// Every built-in program's sources (the shader validation test checks each one).
const std::vector<BuiltinShaderSource>& getBuiltinShaderSources();

}  // namespace hop
