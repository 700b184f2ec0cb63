// The six planes of a view-projection, for telling which boxes a camera can see.
#include "engine/scene3d/Frustum.h"

namespace hop {

bool Frustum::containsBox(const AABB& box) const {
    if (box.isEmpty()) return false;
    for (const Vec4& plane : m_planes) {
        Vec3 normal(plane);
        // The corner farthest along the plane's normal: if even it is outside, the box is.
        Vec3 far(normal.x >= 0 ? box.getMax().x : box.getMin().x, normal.y >= 0 ? box.getMax().y : box.getMin().y,
                 normal.z >= 0 ? box.getMax().z : box.getMin().z);
        if (glm::dot(normal, far) + plane.w < 0.0f) return false;
    }
    return true;
}

}  // namespace hop
