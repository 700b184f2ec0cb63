// Blend, depth and cull settings a draw command asks the device for.
#pragma once

#include <cstdint>

namespace hop {

/// Blend factors, with the values OpenGL ES 2 gives them (so callers need no GL header).
namespace blend {
constexpr uint32_t Zero = 0;
constexpr uint32_t One = 1;
constexpr uint32_t SrcColor = 0x0300;
constexpr uint32_t OneMinusSrcColor = 0x0301;
constexpr uint32_t SrcAlpha = 0x0302;
constexpr uint32_t OneMinusSrcAlpha = 0x0303;
constexpr uint32_t DstAlpha = 0x0304;
constexpr uint32_t OneMinusDstAlpha = 0x0305;
constexpr uint32_t DstColor = 0x0306;
constexpr uint32_t OneMinusDstColor = 0x0307;
}  // namespace blend

/// A source and destination blend factor; (One, Zero) means blending is off.
struct BlendFunc {
    uint32_t src = blend::One;
    uint32_t dst = blend::Zero;

    bool isDisabled() const { return src == blend::One && dst == blend::Zero; }
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc Disabled;            ///< (One, Zero)
    static const BlendFunc AlphaPremultiplied;  ///< (One, OneMinusSrcAlpha): textures from files
    static const BlendFunc AlphaStraight;       ///< (SrcAlpha, OneMinusSrcAlpha)
    static const BlendFunc Additive;            ///< (SrcAlpha, One)
};

inline constexpr BlendFunc BlendFunc::Disabled{blend::One, blend::Zero};
inline constexpr BlendFunc BlendFunc::AlphaPremultiplied{blend::One, blend::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::AlphaStraight{blend::SrcAlpha, blend::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::Additive{blend::SrcAlpha, blend::One};

enum class CullFace : uint8_t { None, Back, Front };

/// The fixed-function state of one draw. The depth function is always LEQUAL.
struct RenderState {
    BlendFunc blendFunc;
    bool depthTest = false;
    bool depthWrite = false;
    CullFace cullFace = CullFace::None;

    bool operator==(const RenderState& o) const {
        return blendFunc == o.blendFunc && depthTest == o.depthTest && depthWrite == o.depthWrite &&
               cullFace == o.cullFace;
    }
    bool operator!=(const RenderState& o) const { return !(*this == o); }
};

}  // namespace hop
