// The colour quad corners carry: a node's displayed colour and opacity, premultiplied as textures are.
#pragma once

#include "engine/core/Types.h"
#include "engine/render/RenderCommands.h"

namespace hop {

/// The corner colour for a displayed colour and opacity; premultiplied (colour × alpha) unless the
/// texture keeps straight alpha.
inline glm::u8vec4 makeQuadColor(const Color3B& c, uint8_t opacity, bool premultiplied = true) {
    if (!premultiplied) return glm::u8vec4(c.r, c.g, c.b, opacity);
    return glm::u8vec4(c.r * opacity / 255, c.g * opacity / 255, c.b * opacity / 255, opacity);
}

/// Gives all four corners one colour.
inline void setQuadColor(Quad& quad, const glm::u8vec4& color) {
    quad.bottomLeft.color = quad.bottomRight.color = quad.topLeft.color = quad.topRight.color = color;
}

}  // namespace hop
