// A half-line for picking: hits boxes ahead of its origin.
#include "engine/scene3d/Ray.h"

#include <cmath>
#include <limits>

namespace hop {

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

}  // namespace hop
