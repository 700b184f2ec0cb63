// A half-line for picking: hits boxes ahead of its origin.
#pragma once

#include "engine/scene3d/AABB.h"

namespace hop {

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

}  // namespace hop
