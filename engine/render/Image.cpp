// CPU-side RGBA pixels: decoded from PNG or JPG, saved as PNG or JPG.
#include "engine/render/Image.h"

#include "engine/core/Log.h"

#include <stb_image.h>         // decoding
#include <stb_image_resize.h>  // cube faces
#include <stb_image_write.h>   // saving

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hop {

namespace {

// Bounds a decoded image so a broken header cannot make us allocate without limit.
constexpr int kMaxImageSide = Image::kMaxSide;

// The result keeps its dot: "shot.PNG" gives ".png", and a path without a dot gives an empty
// string. A dot in a folder name counts too, so "a.b/shot" gives ".b/shot", which matches no known
// format.
std::string lowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string ext = path.substr(dot);
    // The unsigned parameter matters: tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

bool Image::initWithFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logWarning("Image: cannot open [%s]", path.c_str());
        return false;
    }
    // The whole file is read into memory first; an empty file ends up with size 0, which
    // initWithEncodedData reports.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return initWithEncodedData(bytes.data(), bytes.size(), path);
}

// Parses only the header, so the size is known without decoding any pixels.
bool Image::readEncodedSize(const uint8_t* data, size_t size, int& width, int& height) {
    int channels = 0;
    width = height = 0;
    // stb takes the length as an int, so longer data is refused here, with both sizes left at 0.
    if (!data || size == 0 || size > size_t(INT32_MAX)) return false;
    return stbi_info_from_memory(data, int(size), &width, &height, &channels) != 0;
}

bool Image::initWithEncodedData(const uint8_t* data, size_t size, const std::string& nameForLog) {
    if (!data || size == 0) {
        logWarning("Image: [%s] is empty", nameForLog.c_str());
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // The header is checked before decoding, so an image with an oversized side is turned away
    // before memory for its pixels is allocated.
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels) || w <= 0 || h <= 0 ||
        w > kMaxImageSide || h > kMaxImageSide) {
        logWarning("Image: [%s] is not a PNG or JPG image of a usable size (%s)", nameForLog.c_str(),
            stbi_failure_reason() ? stbi_failure_reason() : "bad size");
        return false;
    }
    // The final 4 asks for RGBA whatever the source holds; channels still reports the source's own
    // count and must not be used to size the result.
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!pixels) {
        logWarning("Image: cannot decode [%s]: %s", nameForLog.c_str(), stbi_failure_reason());
        return false;
    }
    // The members change only after decoding has succeeded, so a failed load leaves the previous
    // image in place.
    m_width = w;
    m_height = h;
    m_pixels.assign(pixels, pixels + size_t(w) * h * 4);
    // The buffer belongs to stb and goes back through its own function once the pixels are copied.
    stbi_image_free(pixels);
    return true;
}

// Expects tightly packed rows, width * height * channels bytes in all, and widens them to RGBA.
// One channel is grey, two are grey and alpha, three are RGB; without alpha the pixel becomes
// opaque.
bool Image::initWithPixels(int width, int height, int channels, const uint8_t* pixels) {
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 || !pixels) {
        logWarning("Image: bad raw pixels (%dx%d, %d channels)", width, height, channels);
        return false;
    }
    m_width = width;
    m_height = height;
    m_pixels.resize(size_t(width) * height * 4);
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
        // With 3 channels, pixel 5 is read from byte 15 and written to byte 20.
        const uint8_t* s = pixels + i * channels;
        uint8_t* d = &m_pixels[i * 4];
        switch (channels) {
        case 1: d[0] = d[1] = d[2] = s[0]; d[3] = 255; break;
        case 2: d[0] = d[1] = d[2] = s[0]; d[3] = s[1]; break;
        case 3: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 255; break;
        default: std::memcpy(d, s, 4); break;
        }
    }
    return true;
}

void Image::initFilled(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // A negative side becomes 0, which gives an image without pixels.
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_pixels.resize(size_t(m_width) * m_height * 4);
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = r;
        m_pixels[i + 1] = g;
        m_pixels[i + 2] = b;
        m_pixels[i + 3] = a;
    }
}

const uint8_t* Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return nullptr;
    // In an image 10 wide, pixel (3, 2) is number 23 and starts at byte 92. The pointer lasts only
    // until the pixel storage is replaced or resized.
    return &m_pixels[(size_t(y) * m_width + x) * 4];
}

// Nothing records that this has been done, so a second call would darken translucent pixels again.
void Image::premultiplyAlpha() {
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        unsigned a = m_pixels[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds to the nearest value: 150 at alpha 200 gives 30127 / 255 = 118, where
        // plain division would give 117.
        for (int c = 0; c < 3; ++c) m_pixels[i + c] = uint8_t((m_pixels[i + c] * a + 127) / 255);
    }
}

void Image::flipVertically() {
    size_t row = size_t(m_width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in; the middle row of an odd height stays where it is.
    for (int y = 0; y < m_height / 2; ++y) {
        uint8_t* a = &m_pixels[y * row];
        uint8_t* b = &m_pixels[(m_height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

bool Image::resize(int width, int height) {
    if (width <= 0 || height <= 0 || isEmpty()) return false;
    if (width == m_width && height == m_height) return true;
    // Scales into a separate buffer, so the image keeps its pixels and size if the resize fails.
    std::vector<uint8_t> out(size_t(width) * height * 4);
    // The strides of 0 tell stb that the rows are tightly packed.
    if (!stbir_resize_uint8(m_pixels.data(), m_width, m_height, 0, out.data(), width, height, 0, 4)) {
        logWarning("Image: cannot resize %dx%d to %dx%d", m_width, m_height, width, height);
        return false;
    }
    m_width = width;
    m_height = height;
    m_pixels = std::move(out);
    return true;
}

bool Image::saveToFile(const std::string& path) const {
    if (isEmpty()) {
        logWarning("Image: nothing to save to [%s]", path.c_str());
        return false;
    }
    std::string ext = lowerExtension(path);
    int ok = 0;
    if (ext == ".png") {
        // The last argument is the length of a row in bytes.
        ok = stbi_write_png(path.c_str(), m_width, m_height, 4, m_pixels.data(), m_width * 4);
    } else if (ext == ".jpg" || ext == ".jpeg") {
        // Here the last argument is the quality, on a scale of 1 to 100. JPEG has no alpha
        // channel, so opacity is lost.
        ok = stbi_write_jpg(path.c_str(), m_width, m_height, 4, m_pixels.data(), 90);
    } else {
        logWarning("Image: [%s] can only be saved as PNG or JPG", path.c_str());
        return false;
    }
    if (!ok) logWarning("Image: cannot write [%s]", path.c_str());
    return ok != 0;
}

}  // namespace hop
