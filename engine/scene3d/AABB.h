// An axis-aligned bounding box; the empty box meets nothing, adds nothing and lies in no frustum.
#pragma once

#include "engine/core/Types.h"

#include <array>

namespace hop {

class AABB {
public:
    /// The empty box.
    AABB() = default;
    /// The box from min to max (empty when min exceeds max on any axis).
    AABB(const Vec3& min, const Vec3& max) : m_min(min), m_max(max) {}

    const Vec3& getMin() const { return m_min; }
    const Vec3& getMax() const { return m_max; }
    Vec3 getCenter() const { return (m_min + m_max) * 0.5f; }
    /// Extent on each axis; zero for the empty box.
    Vec3 getSize() const { return isEmpty() ? Vec3(0.0f) : m_max - m_min; }
    bool isEmpty() const { return m_min.x > m_max.x || m_min.y > m_max.y || m_min.z > m_max.z; }

    void set(const Vec3& min, const Vec3& max) { m_min = min; m_max = max; }
    /// Makes the box empty.
    void reset();
    /// Grows the box to hold a point.
    void addPoint(const Vec3& point);
    /// Grows the box to hold another (an empty box adds nothing).
    void merge(const AABB& other);

    /// Whether two boxes overlap; touching faces count. False when either is empty.
    bool intersects(const AABB& other) const;
    bool containsPoint(const Vec3& point) const;
    /// The eight corners (nothing meaningful for the empty box).
    std::array<Vec3, 8> getCorners() const;
    /// The box around the eight transformed corners (empty stays empty).
    AABB transformed(const Mat4& transform) const;

private:
    Vec3 m_min{1.0f};
    Vec3 m_max{-1.0f};
};

}  // namespace hop
