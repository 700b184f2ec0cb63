// An axis-aligned bounding box; the empty box meets nothing and lies in no frustum.
#include "engine/scene3d/AABB.h"

#include <cmath>
#include <limits>

namespace hop {

void AABB::reset() {
    m_min = Vec3(1.0f);
    m_max = Vec3(-1.0f);
}

void AABB::addPoint(const Vec3& point) {
    if (isEmpty()) {
        m_min = m_max = point;
        return;
    }
    m_min = glm::min(m_min, point);
    m_max = glm::max(m_max, point);
}

void AABB::merge(const AABB& other) {
    if (other.isEmpty()) return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    m_min = glm::min(m_min, other.m_min);
    m_max = glm::max(m_max, other.m_max);
}

bool AABB::intersects(const AABB& o) const {
    if (isEmpty() || o.isEmpty()) return false;
    return m_min.x <= o.m_max.x && o.m_min.x <= m_max.x && m_min.y <= o.m_max.y && o.m_min.y <= m_max.y &&
           m_min.z <= o.m_max.z && o.m_min.z <= m_max.z;
}

bool AABB::containsPoint(const Vec3& p) const {
    if (isEmpty()) return false;
    return p.x >= m_min.x && p.x <= m_max.x && p.y >= m_min.y && p.y <= m_max.y && p.z >= m_min.z && p.z <= m_max.z;
}

std::array<Vec3, 8> AABB::getCorners() const {
    return {Vec3(m_min.x, m_min.y, m_min.z), Vec3(m_max.x, m_min.y, m_min.z), Vec3(m_min.x, m_max.y, m_min.z),
            Vec3(m_max.x, m_max.y, m_min.z), Vec3(m_min.x, m_min.y, m_max.z), Vec3(m_max.x, m_min.y, m_max.z),
            Vec3(m_min.x, m_max.y, m_max.z), Vec3(m_max.x, m_max.y, m_max.z)};
}

AABB AABB::transformed(const Mat4& transform) const {
    AABB out;
    if (isEmpty()) return out;
    for (const Vec3& corner : getCorners()) out.addPoint(Vec3(transform * Vec4(corner, 1.0f)));
    return out;
}

void Ray::set(const Vec3& o, const Vec3& d) {
    origin = o;
    float length = glm::length(d);
    direction = length > 0.0f ? d / length : Vec3(0.0f);
}

bool Ray::intersects(const AABB& box, float* distance) const {
    if (box.isEmpty() || direction == Vec3(0.0f)) return false;
    // Slabs: the ray is inside the box between the largest entry and the smallest exit.
    float tNear = 0.0f;
    float tFar = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        float o = origin[axis], d = direction[axis];
        float lo = box.getMin()[axis], hi = box.getMax()[axis];
        if (std::fabs(d) < 1e-12f) {
            if (o < lo || o > hi) return false;
            continue;
        }
        float t0 = (lo - o) / d, t1 = (hi - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    if (distance) *distance = tNear;
    return true;
}

bool Ray::intersectsPlane(const Vec3& normal, float offset, float* distance) const {
    float denominator = glm::dot(normal, direction);
    if (std::fabs(denominator) < 1e-12f) return false;
    float t = (offset - glm::dot(normal, origin)) / denominator;
    if (t < 0.0f) return false;
    if (distance) *distance = t;
    return true;
}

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
