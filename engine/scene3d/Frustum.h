// The six planes of a view-projection, for telling which boxes a camera can see.
#pragma once

#include "engine/scene3d/AABB.h"

#include <array>

namespace hop {

/// Six planes of a view-projection; boxes entirely outside one plane are out.
class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection);
    /// False for the empty box and for boxes wholly outside; boxes crossing a plane are in.
    bool containsBox(const AABB& box) const;

private:
    std::array<Vec4, 6> m_planes;  // (normal, d): inside when dot(normal, p) + d >= 0
};

}  // namespace hop
