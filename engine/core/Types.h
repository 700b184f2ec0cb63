// Shared value types of the engine: glm vector aliases, sizes, rectangles and colours.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstdint>

namespace hop {

/// Repeat count of a timer that runs until it is unscheduled.
constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFFu;

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat4 = glm::mat4;
using Quat = glm::quat;

/// A width and a height, in points unless said otherwise.
struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit, so a position or offset held in a Vec2 does not turn into a size unnoticed.
    explicit Size(const Vec2& v) : width(v.x), height(v.y) {}

    Vec2 toVec2() const { return Vec2(width, height); }
    Size operator*(float k) const { return Size(width * k, height * k); }
    // Exact float comparison: sizes that differ only by rounding count as different.
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

/// An axis-aligned rectangle: origin is the bottom-left corner.
struct Rect {
    // Nothing normalises the rectangle. With a negative width getMinX() exceeds getMaxX(), and
    // contains() is then false for every point.
    Vec2 origin{0.0f, 0.0f};
    Size size;

    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    // The edges and centres are computed from origin and size on each call. Rect(10, 20, 100, 50)
    // has x values 10, 60, 110 and y values 20, 45, 70.
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }

    /// Whether the point lies inside or on the edge.
    bool contains(const Vec2& p) const {
        // Since both edges are included, neighbours share their border: (10, 5) lies in Rect(0, 0,
        // 10, 10) and also in Rect(10, 0, 10, 10).
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    /// Whether the two rectangles overlap (touching edges count).
    bool intersects(const Rect& o) const {
        // Looks for a gap on either axis; the rectangles overlap when there is none.
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
    /// The smallest rectangle holding both.
    Rect unionWith(const Rect& o) const {
        // An empty rectangle still counts as a point at its origin. Joining Rect(10, 10, 5, 5)
        // with a default Rect gives Rect(0, 0, 15, 15), so a running union should start from the
        // first real rectangle.
        float x0 = std::min(getMinX(), o.getMinX()), y0 = std::min(getMinY(), o.getMinY());
        float x1 = std::max(getMaxX(), o.getMaxX()), y1 = std::max(getMaxY(), o.getMaxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

// Declared ahead because the constructors of Color3B take these types before they are defined.
struct Color4B;
struct Color4F;

/// An opaque colour, one byte per channel.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    // Drops the alpha, hence explicit.
    explicit Color3B(const Color4B& c);
    explicit Color3B(const Color4F& c);

    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }

    // Only declared here, because the type is still incomplete inside its own body; the values
    // follow at the end of the header.
    static const Color3B WHITE;
    static const Color3B BLACK;
};

/// A colour with alpha, one byte per channel.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    constexpr Color4B(const Color3B& c, uint8_t alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}
    // Explicit because it loses precision: each channel is clamped and rounded to one of 256
    // steps.
    explicit Color4B(const Color4F& c);

    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B BLACK;
};

/// A colour with alpha, floats in 0..1.
struct Color4F {
    // Nothing clamps these; values outside 0..1 are kept until a conversion to bytes.
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float red, float green, float blue, float alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    // Implicit, so byte colours can be passed where a Color4F is expected. Here alpha is already a
    // 0..1 float, unlike the byte alpha of Color4B.
    constexpr Color4F(const Color3B& c, float alpha = 1.0f)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(alpha) {}
    // Dividing by 255 maps 255 to exactly 1. The way back restores the byte: 128 becomes about
    // 0.502, and channelToByte() returns 128.
    constexpr Color4F(const Color4B& c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

    Vec4 toVec4() const { return Vec4(r, g, b, a); }
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4F WHITE;
    static const Color4F BLACK;
};

/// Converts a 0..1 channel to a byte, rounding and clamping.
inline uint8_t channelToByte(float v) {
    // The argument order matters for NaN: std::max returns its first argument when the comparison
    // is false, so NaN becomes 0 and never reaches the cast.
    float c = std::min(1.0f, std::max(0.0f, v));
    // The cast truncates, so adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0
    // gives 255.5, cut to 255.
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

// Placed after all three structs, since these bodies read members of the later ones; inline lets
// several source files include them.
inline Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}
inline Color3B::Color3B(const Color4F& c)
    : r(channelToByte(c.r)), g(channelToByte(c.g)), b(channelToByte(c.b)) {}
inline Color4B::Color4B(const Color4F& c)
    : r(channelToByte(c.r)), g(channelToByte(c.g)), b(channelToByte(c.b)), a(channelToByte(c.a)) {}

// Inline variables give the whole program one copy of each constant, and constexpr sets them at
// compile time, so other static initialisers can use them in any order.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
// Black is opaque here and in Color4F; neither constant means transparent.
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace hop
