// A 2D sprite drawn through a shader that turns the hue of every texel and applies the opacity
// to colour and alpha alike.
#pragma once

#include "engine/scene2d/Sprite.h"

#include <array>
#include <memory>
#include <string>

class HueSprite : public hop::Sprite {
public:
    /// Name of the hue program in the program cache.
    static constexpr const char* kProgramName = "hue_program";

    // ---- Factories: an autoreleased sprite, or null when initialisation fails ------------------
    static HueSprite* create(const std::string& file);
    static HueSprite* create(const std::string& file, const hop::Rect& rect);
    static HueSprite* createWithTexture(hop::Texture2D* texture);
    static HueSprite* createWithTexture(hop::Texture2D* texture, const hop::Rect& rect, bool rotated);
    /// Null when the frame is null.
    static HueSprite* createWithSpriteFrame(hop::SpriteFrame* frame);
    /// A frame of the sprite-frame cache; a missing one is reported ("Invalid spriteFrameName: %s")
    /// and gives null.
    static HueSprite* createWithSpriteFrameName(const std::string& name);

    // ---- Initialisers ---------------------------------------------------------------------------
    bool initWithTexture(hop::Texture2D* texture) override;
    bool initWithTexture(hop::Texture2D* texture, const hop::Rect& rect) override;
    /// The sprite's own initialisation, then hue 0 and a program state of its own.
    bool initWithTexture(hop::Texture2D* texture, const hop::Rect& rect, bool rotated) override;
    bool initWithSpriteFrame(hop::SpriteFrame* frame) override;

    // ---- Hue and alpha --------------------------------------------------------------------------
    /// The rotation of the hue in radians (0 after initialisation).
    void setHue(float angle);
    float getHue() const { return m_hue; }
    /// Displayed opacity / 255.
    float getAlpha() const;
    /// The colour update of the sprite, then the colour matrix and "u_alpha".
    void updateColor() override;
    /// The matrix uploaded as "u_hue": the hue matrix scaled by the alpha, row-major.
    const std::array<float, 9>& getColorMatrix() const { return *m_matrix; }

    /// The fragment shader: "u_hue" (mat3) times the texel's colour, alpha times "u_alpha".
    static const char* shaderBody();
    static const char* colorRotationShaderBody() { return shaderBody(); }

    // ---- 3 x 3 matrix helpers (element [row][column]) -------------------------------------------
    static void xRotateMat(float m[3][3], float s, float c);
    static void yRotateMat(float m[3][3], float s, float c);
    static void zRotateMat(float m[3][3], float s, float c);
    /// c = b × a, summed in single precision; c may be a or b.
    static void matrixMult(const float a[3][3], const float b[3][3], float c[3][3]);
    static void premultiplyAlpha(float m[3][3], float alpha);
    /// The rotation of the colour cube about its grey diagonal by `angle` radians.
    static void hueMatrix(float m[3][3], float angle);

protected:
    HueSprite();

private:
    void setupDefaultSettings() { m_hue = 0.0f; }
    void initShader();
    void updateColorMatrix();
    void updateAlpha();

    float m_hue = 0.0f;
    // Shared with the uniform callback, which may run while a frame still holds the state.
    std::shared_ptr<std::array<float, 9>> m_matrix;
    hop::RefPtr<hop::ProgramState> m_hueState;  // this sprite's own
};
