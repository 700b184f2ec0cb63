// The GLSL ES 1.00 sources of the engine's own programs.
#include "engine/render/BuiltinShaders.h"

#include <string>

namespace hop {

namespace {

// Holds the GLSL text of the built-in programs and hands it out as a table of name, vertex source
// and fragment source. The two lit vertex shaders call directionalLight without declaring it, so
// they compile only after getBuiltinShaderSources has put the shared lighting text in front of
// them. They work out the light per vertex and pass it on in v_light, which their fragment shaders
// multiply into the colour. Attribute and uniform names are a contract with the drawing code,
// which finds them by name, so a rename here needs one there too.
const char* kSpriteVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// GLSL ES gives fragment shaders no default float precision, so the precision line is required
// there; the GL_ES guard hides it from desktop compilers. The same guard opens the other fragment
// shaders.
const char* kSpriteFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// Takes no texture coordinates, so the geometry needs only a position and a colour per vertex.
const char* kColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* kColorFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// The lit models' shared lighting: ambient plus four directional lights, per vertex. It is put
// before each lit vertex source (see getBuiltinShaderSources).
const char* kDirectionalLight = R"(
uniform vec3 u_ambientColor;
uniform vec3 u_dirLightDirection[4];
uniform vec3 u_dirLightColor[4];
vec3 directionalLight(vec3 normal) {
    float len = length(normal);
    normal = len > 0.0 ? normal / len : vec3(0.0, 0.0, 1.0);
    vec3 light = u_ambientColor;
    for (int i = 0; i < 4; ++i) {
        light += u_dirLightColor[i] * max(dot(normal, -u_dirLightDirection[i]), 0.0);
    }
    return light;
}
)";

// The normal goes through its own 3 x 3 matrix, because the light directions are in view space and
// a translation must not affect it. It need not have unit length, as directionalLight normalises
// it. A light shining along (0, 0, -1) adds its full colour to a normal of (0, 0, 1) and nothing
// to one facing away, which keeps the ambient part.
const char* kModelVertex = R"(
attribute vec4 a_position;
attribute vec3 a_normal;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
uniform mat3 u_NormalMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
varying vec3 v_light;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    vec3 normal = u_NormalMatrix * a_normal;
    v_light = directionalLight(normal);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kModelFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform vec4 u_color;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
varying vec3 v_light;
void main() {
    vec4 colour = u_color * v_color * texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(min(colour.rgb * v_light, vec3(1.0)), colour.a);
}
)";

// The array size is 4 × kModelCopiesPerDraw (checked by BuiltinShadersTest).
const char* kModelCopiesVertex = R"(
attribute vec4 a_position;
attribute vec3 a_normal;
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute float a_instance;
uniform mat4 u_MVPMatrix;
uniform mat3 u_NormalMatrix;
uniform vec4 u_copies[224];
varying vec4 v_color;
varying vec2 v_texCoord;
varying vec3 v_light;
varying vec4 v_tint;
void main() {
    int base = int(a_instance + 0.5) * 4;
    vec4 r0 = u_copies[base];
    vec4 r1 = u_copies[base + 1];
    vec4 r2 = u_copies[base + 2];
    gl_Position = u_MVPMatrix * vec4(dot(r0, a_position), dot(r1, a_position), dot(r2, a_position), 1.0);
    // The inverse transpose of the copy's 3 x 3 part, up to its determinant's size (the normal is
    // normalised below): the cross products of its rows, turned round for a mirroring transform.
    vec3 a = r0.xyz;
    vec3 b = r1.xyz;
    vec3 c = r2.xyz;
    vec3 n = vec3(dot(cross(b, c), a_normal), dot(cross(c, a), a_normal), dot(cross(a, b), a_normal));
    if (dot(a, cross(b, c)) < 0.0) n = -n;
    vec3 normal = u_NormalMatrix * n;
    v_light = directionalLight(normal);
    v_color = a_color;
    v_texCoord = a_texCoord;
    v_tint = u_copies[base + 3];
}
)";

// The tint arrives as a varying in place of the u_color uniform of the single model, since each
// copy in the draw has its own.
const char* kModelCopiesFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
varying vec3 v_light;
varying vec4 v_tint;
void main() {
    vec4 colour = v_tint * v_color * texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(min(colour.rgb * v_light, vec3(1.0)), colour.a);
}
)";

// The untransformed corner serves as the lookup direction, so the cube map stays fixed to the box.
// A depth of exactly 1 equals the cleared depth, which LEQUAL accepts and LESS would reject.
const char* kSkyBoxVertex = R"(
attribute vec3 a_position;
uniform mat4 u_MVPMatrix;
varying vec3 v_direction;
void main() {
    vec4 position = u_MVPMatrix * vec4(a_position, 1.0);
    // Depth 1 (z = w): the sky lies behind everything drawn with depth test LEQUAL.
    gl_Position = position.xyww;
    v_direction = a_position;
}
)";

// The direction needs no normalising: a cube map lookup depends only on the ratios between its
// components.
const char* kSkyBoxFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform samplerCube u_cubeTexture;
uniform vec4 u_color;
varying vec3 v_direction;
void main() {
    gl_FragColor = u_color * textureCube(u_cubeTexture, v_direction);
}
)";

}  // namespace

const std::vector<BuiltinShaderSource>& getBuiltinShaderSources() {
    // The table below keeps plain pointers into these joined strings, so they must be static and
    // built before it; as ordinary locals they would leave the pointers dangling. The lighting
    // text comes first because GLSL requires a function to be declared before its use.
    static const std::string modelVertex = std::string(kDirectionalLight) + kModelVertex;
    static const std::string modelCopiesVertex = std::string(kDirectionalLight) + kModelCopiesVertex;
    static const std::vector<BuiltinShaderSource> sources = {
        {builtinProgram::Sprite, kSpriteVertex, kSpriteFragment},
        {builtinProgram::Color, kColorVertex, kColorFragment},
        {builtinProgram::Model, modelVertex.c_str(), kModelFragment},
        {builtinProgram::SkyBox, kSkyBoxVertex, kSkyBoxFragment},
        {builtinProgram::ModelCopies, modelCopiesVertex.c_str(), kModelCopiesFragment},
    };
    return sources;
}

}  // namespace hop
