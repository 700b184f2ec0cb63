// A 2D texture: pixels on the CPU always, uploaded to GL on first use when a context exists.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/render/Image.h"

#include <string>

namespace hop {

class Texture2D : public RefCounted {
public:
    /// Decodes a PNG or JPG file (colour premultiplied by alpha); null and a log line on failure.
    static Texture2D* createWithFile(const std::string& path);
    /// Takes an image's pixels; `premultiply` multiplies colour by alpha first. Null when empty.
    static Texture2D* createWithImage(const Image& image, bool premultiply = true);
    /// Wraps a texture that already lives in GL (render targets); width and height in pixels.
    static Texture2D* createWithGLName(uint32_t name, int width, int height);

    ~Texture2D() override;

    // Size and pixels
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    /// The CPU pixels (empty for a wrapped GL texture).
    const Image& getImage() const { return m_image; }
    bool hasPremultipliedAlpha() const { return m_premultiplied; }
    /// The file it came from, empty for textures made from pixels.
    const std::string& getPath() const { return m_path; }

    // Sampling
    /// Repeats outside [0, 1] (needs power-of-two sides in GLES 2; otherwise clamps and logs once).
    void setRepeat(bool repeat);
    bool isRepeat() const { return m_repeat; }
    /// Linear (default) or nearest filtering.
    void setLinearFilter(bool linear);

    // GL side (call only while drawing)
    /// The GL texture name, uploading the pixels first if this context has not seen them; 0 headless.
    uint32_t getGLName();
    /// Whether the pixels are in the current context already.
    bool isUploaded() const;

private:
    Texture2D() = default;
    void applyParameters();

    Image m_image;
    std::string m_path;
    int m_width = 0;
    int m_height = 0;
    bool m_premultiplied = false;
    bool m_repeat = false;
    bool m_linear = true;
    bool m_parametersDirty = true;
    bool m_ownsName = true;
    uint32_t m_glName = 0;
    uint32_t m_glGeneration = 0;
};

}  // namespace hop
