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
}  // namespace builtinProgram

/// Directional lights one model draw takes at most (the rest are ignored).
constexpr int kMaxDirectionalLights = 4;

struct BuiltinShaderSource {
    const char* name;
    const char* vertex;
    const char* fragment;
};

/// Every built-in program's sources (the shader validation test checks each one).
const std::vector<BuiltinShaderSource>& getBuiltinShaderSources();

}  // namespace hop
