// The six planes of a view-projection, for telling which boxes a camera can see.
#pragma once

#include "engine/render/RenderQueue.h"
#include "engine/scene3d/AABB.h"

namespace hop {

/// Six planes of a view-projection; boxes entirely outside one plane are out.
class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection) : m_planes(makeFrustumPlanes(viewProjection)) {}
    /// The planes a render pass made once for all its boxes.
    explicit Frustum(const FrustumPlanes& planes) : m_planes(planes) {}
    /// False for the empty box and for boxes wholly outside; boxes crossing a plane are in.
    bool containsBox(const AABB& box) const;

private:
    FrustumPlanes m_planes;  // (normal, d): inside when dot(normal, p) + d >= 0
};

}  // namespace hop
