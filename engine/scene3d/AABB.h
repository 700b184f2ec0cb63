// An axis-aligned bounding box; the empty box meets nothing and lies in no frustum.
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

/// A half-line from an origin along a unit direction.
class Ray {
public:
    Ray() = default;
    /// The direction is normalised (a zero direction is kept as zero and meets nothing).
    Ray(const Vec3& origin, const Vec3& direction) { set(origin, direction); }
    void set(const Vec3& origin, const Vec3& direction);

    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, -1.0f};

    /// Whether the ray meets the box ahead of its origin (an origin inside counts, at distance 0);
    /// the distance along the ray to the first contact goes to `distance` when given.
    bool intersects(const AABB& box, float* distance = nullptr) const;
    /// The distance to a plane (normal · p = offset) ahead of the origin; false when parallel or behind.
    bool intersectsPlane(const Vec3& normal, float offset, float* distance) const;
};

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
