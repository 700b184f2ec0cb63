// A 2D sprite drawn through a shader that turns the hue of every texel and applies the opacity
// to colour and alpha alike.
#include "effects/HueSprite.h"

#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/TextureCache.h"
#include "engine/scene2d/SpriteFrameCache.h"

#include <cmath>
#include <cstring>

namespace {

// Each sprite owns a nine-float colour matrix and a program state, while the compiled program is
// shared through the program cache. The initialisers end in the three-argument initWithTexture,
// which runs the base initialisation, sets the hue to 0 and then installs the shader. From then on
// setHue and updateColor rewrite the matrix in place, and a uniform callback passes its current
// floats to the shader. Opacity enters twice: as a scale on the matrix for the colour, and as
// u_alpha for the alpha channel.
const char* kFragment = R"(#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform mat3 u_hue;
uniform float u_alpha;
void main() {
    vec4 pixColor = texture2D(u_texture, v_texCoord);
    vec3 rgbColor = u_hue * pixColor.rgb;
    gl_FragColor = vec4(rgbColor, pixColor.a * u_alpha);
}
)";

// Reuses the vertex stage of the engine's built-in sprite program, so only the fragment stage
// differs; that stage has to supply the v_texCoord read above. The result is an empty string when
// no built-in program has that name.
const char* spriteVertexSource() {
    for (const hop::BuiltinShaderSource& source : hop::getBuiltinShaderSources())
        if (std::strcmp(source.name, hop::builtinProgram::Sprite) == 0) return source.vertex;
    return "";
}

// Array parameters are pointers here, so the size is spelled out instead of taken with sizeof(to).
// The two matrices must not overlap.
void copy(const float from[3][3], float to[3][3]) { std::memcpy(to, from, sizeof(float) * 9); }

void identity(float m[3][3]) {
    const float i[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    copy(i, m);
}

}  // namespace

// ---- Factories -----------------------------------------------------------------------------------

HueSprite::HueSprite() : m_matrix(std::make_shared<std::array<float, 9>>()) {
    // Gives getColorMatrix a defined value before any initialiser has run.
    float m[3][3];
    identity(m);
    std::memcpy(m_matrix->data(), m, sizeof(m));
}

HueSprite* HueSprite::create(const std::string& file) {
    return hop::createAutoreleased(new HueSprite(), [&](HueSprite* s) { return s->initWithFile(file); });
}

HueSprite* HueSprite::create(const std::string& file, const hop::Rect& rect) {
    return hop::createAutoreleased(new HueSprite(), [&](HueSprite* s) { return s->initWithFile(file, rect); });
}

HueSprite* HueSprite::createWithTexture(hop::Texture2D* texture) {
    return hop::createAutoreleased(new HueSprite(), [&](HueSprite* s) { return s->initWithTexture(texture); });
}

HueSprite* HueSprite::createWithTexture(hop::Texture2D* texture, const hop::Rect& rect, bool rotated) {
    return hop::createAutoreleased(new HueSprite(),
                                   [&](HueSprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

HueSprite* HueSprite::createWithSpriteFrame(hop::SpriteFrame* frame) {
    if (!frame) return nullptr;
    return hop::createAutoreleased(new HueSprite(), [&](HueSprite* s) { return s->initWithSpriteFrame(frame); });
}

HueSprite* HueSprite::createWithSpriteFrameName(const std::string& name) {
    hop::SpriteFrame* frame = hop::SpriteFrameCache::getInstance().findFrame(name);
    // Where the assertion does not stop the program, the null frame goes on to
    // createWithSpriteFrame, which returns null for it.
    if (!frame) {
        std::string message = "Invalid spriteFrameName: " + name;
        HOP_ASSERT(false, message.c_str());
    }
    return createWithSpriteFrame(frame);
}

// ---- Initialisers --------------------------------------------------------------------------------

bool HueSprite::initWithTexture(hop::Texture2D* texture) {
    if (!texture) {
        HOP_ASSERT(false, "Invalid texture for sprite");
        return false;
    }
    return initWithTexture(texture, hop::Rect(0.0f, 0.0f, static_cast<float>(texture->getWidth()),
                                              static_cast<float>(texture->getHeight())));
}

bool HueSprite::initWithTexture(hop::Texture2D* texture, const hop::Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool HueSprite::initWithTexture(hop::Texture2D* texture, const hop::Rect& rect, bool rotated) {
    if (!hop::Sprite::initWithTexture(texture, rect, rotated)) return false;
    // The hue is reset before initShader, because that ends in updateColor, which builds the
    // matrix from m_hue. A hue set before initialisation is therefore lost.
    setupDefaultSettings();
    initShader();
    return true;
}

bool HueSprite::initWithSpriteFrame(hop::SpriteFrame* frame) {
    if (!frame) {
        HOP_ASSERT(false, "");
        return false;
    }
    // This installs the shader as well, so the frame is applied to a sprite that is already
    // complete.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), false)) return false;
    setSpriteFrame(frame);  // the frame's own rotation and offsets
    return true;
}

void HueSprite::initShader() {
    hop::ProgramCache& cache = hop::ProgramCache::getInstance();
    hop::ShaderProgram* program = cache.getProgram(kProgramName);
    // The first hue sprite builds the program; later ones find it under its name.
    if (!program) {
        program = hop::ShaderProgram::createWithSources(spriteVertexSource(), shaderBody(), kProgramName);
        cache.addProgram(program, kProgramName);
    }
    // A state of its own, so sprites of different hues draw side by side.
    m_hueState = hop::RefPtr<hop::ProgramState>(hop::ProgramState::create(program));
    // The callback captures the shared buffer and not the sprite. Since updateColorMatrix writes
    // into that same buffer, a new hue needs no new callback.
    std::shared_ptr<std::array<float, 9>> matrix = m_matrix;
    // Transpose off: the shader reads the row-major nine floats column by column (rgb' = Mᵀ · rgb).
    m_hueState->setUniformCallback("u_hue", [matrix](hop::ShaderProgram* p, int location) {
        p->setUniformMat3(location, matrix->data(), 1);
    });
    setProgramState(m_hueState.get());
    // Fills in the matrix and u_alpha, which updateColor skips as long as there is no state.
    updateColor();
}

// ---- Hue and alpha -------------------------------------------------------------------------------

const char* HueSprite::shaderBody() { return kFragment; }

// The angle is not wrapped, as sine and cosine repeat by themselves. Only the matrix is rebuilt,
// since u_alpha does not depend on the hue.
void HueSprite::setHue(float angle) {
    m_hue = angle;
    updateColorMatrix();
}

float HueSprite::getAlpha() const { return getDisplayedOpacity() / 255.0f; }

void HueSprite::updateColor() {
    hop::Sprite::updateColor();
    if (!m_hueState) return;  // the sprite's own initialisation runs before the shader exists
    updateColorMatrix();
    updateAlpha();
}

// At hue 0 and opacity 51 the alpha is 0.2 and the matrix is about 0.2 times the identity, so a
// texel's red of 1.0 comes out as 0.2.
void HueSprite::updateColorMatrix() {
    float m[3][3];
    hueMatrix(m, m_hue);
    premultiplyAlpha(m, getAlpha());
    std::memcpy(m_matrix->data(), m, sizeof(m));
}

void HueSprite::updateAlpha() {
    if (m_hueState) m_hueState->setUniformFloat("u_alpha", getAlpha());
}

// ---- Matrix helpers ------------------------------------------------------------------------------

void HueSprite::xRotateMat(float m[3][3], float s, float c) {
    const float r[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    copy(r, m);
}

void HueSprite::yRotateMat(float m[3][3], float s, float c) {
    const float r[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    copy(r, m);
}

void HueSprite::zRotateMat(float m[3][3], float s, float c) {
    const float r[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    copy(r, m);
}

void HueSprite::matrixMult(const float a[3][3], const float b[3][3], float c[3][3]) {
    // The sums go into a temporary because hueMatrix passes m as both input and output; writing
    // m[i][0] directly would spoil the sum for m[i][1].
    float t[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = b[i][0] * a[0][j] + b[i][1] * a[1][j] + b[i][2] * a[2][j];
    copy(t, c);
}

void HueSprite::premultiplyAlpha(float m[3][3], float alpha) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] *= alpha;
}

// Builds X · Y · Z · Y⁻¹ · X⁻¹, each matrixMult appending a factor on the right. Read with row
// vectors, X takes grey (1, 1, 1) to (1, 0, √2) and Y takes that to (0, 0, √3), so the turn about
// z leaves greys unchanged. An angle of 2π/3 turns red into green.
void HueSprite::hueMatrix(float m[3][3], float angle) {
    const float sqrt2 = 1.41421354f;  // √2 in single precision
    const float sqrt3 = 1.73205078f;  // √3 in single precision
    float r[3][3];
    const float xs = 1.0f / sqrt2, xc = 1.0f / sqrt2;
    xRotateMat(m, xs, xc);
    const float ys = -1.0f / sqrt3;
    const float yc = static_cast<float>(std::sqrt(2.0) / static_cast<double>(sqrt3));
    yRotateMat(r, ys, yc);
    matrixMult(r, m, m);
    const float zs = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float zc = static_cast<float>(std::cos(static_cast<double>(angle)));
    zRotateMat(r, zs, zc);
    matrixMult(r, m, m);
    // Negating the sine inverts a rotation; the two tilts are undone in reverse order, Y before X.
    yRotateMat(r, -ys, yc);
    matrixMult(r, m, m);
    xRotateMat(r, -xs, xc);
    matrixMult(r, m, m);
}
