// The six planes of a view-projection, for telling which boxes a camera can see.
#include "engine/scene3d/Frustum.h"

namespace hop {

Frustum::Frustum(const Mat4& m) {
    // Rows of the matrix (glm is column-major: m[column][row]).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    m_planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& plane : m_planes) {
        float length = glm::length(Vec3(plane));
        if (length > 0.0f) plane /= length;
    }
}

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
