// CPU-side RGBA pixels: decoded from PNG or JPG, saved as PNG or JPG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hop {

class Image {
public:
    /// The widest and tallest image any decode accepts: a larger one is refused before its pixels
    /// are allocated (16384 x 16384 would be a gigabyte).
    static constexpr int kMaxSide = 8192;
    /// Reads the size a PNG or JPG would decode to, from its header alone; false when the bytes
    /// are not such an image.
    static bool readEncodedSize(const uint8_t* data, size_t size, int& width, int& height);

    /// Decodes a PNG or JPG file into RGBA; returns false and logs the path and reason when it cannot.
    bool initWithFile(const std::string& path);
    /// Decodes PNG or JPG bytes into RGBA; returns false and logs when they are not an image.
    bool initWithEncodedData(const uint8_t* data, size_t size, const std::string& nameForLog);
    /// Takes raw pixels with 1 to 4 channels (grey, grey+alpha, RGB, RGBA), stored as RGBA.
    bool initWithPixels(int width, int height, int channels, const uint8_t* pixels);
    /// A width × height image filled with one RGBA colour.
    void initFilled(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    bool isEmpty() const { return m_width == 0 || m_height == 0; }
    /// Rows from the top, 4 bytes per pixel.
    const std::vector<uint8_t>& getPixels() const { return m_pixels; }
    std::vector<uint8_t>& getPixels() { return m_pixels; }
    /// The RGBA bytes of one pixel (x from the left, y from the top); null outside the image.
    const uint8_t* getPixel(int x, int y) const;

    /// Multiplies colour by alpha in place (textures are kept premultiplied).
    void premultiplyAlpha();
    /// Mirrors the rows (GL reads pixels bottom row first).
    void flipVertically();
    /// Resamples to a new size (used for cube faces that must be square).
    bool resize(int width, int height);

    /// Saves by extension: ".png" or ".jpg"/".jpeg" (quality 90); false and a log line otherwise.
    bool saveToFile(const std::string& path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};

}  // namespace hop
