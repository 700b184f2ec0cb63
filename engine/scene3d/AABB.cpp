// An axis-aligned bounding box; the empty box meets nothing, adds nothing and lies in no frustum.
#include "engine/scene3d/AABB.h"


namespace hop {

// Holds a box as two corners, with a minimum above the maximum on some axis meaning empty; reset()
// writes such an inverted pair. Growing, testing and transforming check for emptiness first,
// because the inverted corners would otherwise enter the arithmetic as real points.
void AABB::reset() {
    m_min = Vec3(1.0f);
    m_max = Vec3(-1.0f);
}

void AABB::addPoint(const Vec3& point) {
    // The first point replaces both corners: min and max against the reset values 1 and -1 would
    // turn a point at 5 into the range 1..5.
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
    // Boxing all eight corners keeps the result axis-aligned under rotation, at the price of
    // growth. w is dropped without a divide, so the transform has to be affine.
    for (const Vec3& corner : getCorners()) out.addPoint(Vec3(transform * Vec4(corner, 1.0f)));
    return out;
}

}  // namespace hop
