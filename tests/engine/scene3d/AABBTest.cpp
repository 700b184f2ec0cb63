// Tests boxes, rays and frustums: empty-box rules, overlap, merging, transformed corners, ray hits.
#include "engine/scene3d/AABB.h"
#include "engine/scene3d/Frustum.h"
#include "engine/scene3d/Ray.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace hop {
namespace {

TEST(AABBTest, EmptyBoxMeetsNothingAndAddsNothing) {
    // The default constructor makes an empty box, which is different from a box of zero size at
    // the origin.
    AABB empty;
    AABB unit(Vec3(-1), Vec3(1));
    EXPECT_TRUE(empty.isEmpty());
    // Checked from both sides, because either operand may be the empty one; even two empty boxes
    // do not meet.
    EXPECT_FALSE(empty.intersects(unit));
    EXPECT_FALSE(unit.intersects(empty));
    EXPECT_FALSE(empty.intersects(empty));
    EXPECT_FALSE(empty.containsPoint(Vec3(0)));
    EXPECT_FALSE(Ray(Vec3(0, 0, 5), Vec3(0, 0, -1)).intersects(empty));
    // Scaling must not turn the empty box into a real one.
    EXPECT_TRUE(empty.transformed(glm::scale(Mat4(1.0f), Vec3(2))).isEmpty());
    EXPECT_EQ(empty.getSize(), Vec3(0));

    AABB merged = unit;
    // Empty is the neutral element of merging: added to a box it changes nothing, and a box merged
    // into it comes out unchanged. This lets a union start from a default box.
    merged.merge(empty);
    EXPECT_EQ(merged.getMin(), Vec3(-1));
    EXPECT_EQ(merged.getMax(), Vec3(1));
    AABB grown;
    grown.merge(unit);
    EXPECT_EQ(grown.getMin(), Vec3(-1));
    EXPECT_EQ(grown.getMax(), Vec3(1));
}

TEST(AABBTest, IntersectsCountsTouchingFaces) {
    const AABB box(Vec3(0), Vec3(2));
    struct Case {
        Vec3 min, max;
        bool hit;
    } cases[] = {
        {Vec3(1), Vec3(3), true},                      // overlapping corner
        {Vec3(2, 0, 0), Vec3(4, 2, 2), true},           // touching face
        {Vec3(2.01f, 0, 0), Vec3(4, 2, 2), false},      // just apart on x
        {Vec3(0, -3, 0), Vec3(2, -0.5f, 2), false},     // below
        {Vec3(0.5f), Vec3(1.5f), true},                 // inside
        {Vec3(-5), Vec3(5), true},                      // around
        {Vec3(0, 0, 3), Vec3(2, 2, 4), false},          // apart on z only
    };
    // Overlap is symmetric, so each case is asked in both orders.
    for (const Case& c : cases) {
        AABB other(c.min, c.max);
        EXPECT_EQ(box.intersects(other), c.hit) << c.min.x << "," << c.min.y << "," << c.min.z;
        EXPECT_EQ(other.intersects(box), c.hit);
    }
}

TEST(AABBTest, ExtendingABoxDownwardsMakesAStandingBoxTouchTheGround) {
    AABB ground(Vec3(-4, -2, -4), Vec3(4, 0, 4));
    // The runner's underside is at 0.5 and the ground's top at 0, a gap of 0.5.
    AABB runner(Vec3(-1, 0.5f, -1), Vec3(1, 2.5f, 1));
    EXPECT_FALSE(runner.intersects(ground));
    AABB extended = runner;
    // The merged box has the same maximum and a minimum 1 lower, so only the underside moves, from
    // 0.5 to -0.5, which is below the ground's top.
    extended.merge(AABB(runner.getMin() - Vec3(0, 1, 0), runner.getMax()));
    EXPECT_TRUE(extended.intersects(ground));
}

TEST(AABBTest, TransformedBoxHoldsTheRotatedCorners) {
    AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    Mat4 turn = glm::rotate(Mat4(1.0f), glm::radians(45.0f), Vec3(0, 1, 0));
    // The right-hand matrix acts first: the box turns about its own centre and is then moved. The
    // other order would swing the centre away from x = 10.
    AABB out = box.transformed(glm::translate(Mat4(1.0f), Vec3(10, 0, 0)) * turn);
    // After a 45° turn about y the corners reach √2 along x and z, while the height stays 1.
    const float r = std::sqrt(2.0f);
    EXPECT_NEAR(out.getMin().x, 10 - r, 1e-4);
    EXPECT_NEAR(out.getMax().x, 10 + r, 1e-4);
    EXPECT_NEAR(out.getMin().z, -r, 1e-4);
    EXPECT_NEAR(out.getMax().y, 1, 1e-4);
}

TEST(AABBTest, RayHitsBoxesAheadOnly) {
    const AABB box(Vec3(-1), Vec3(1));
    // `distance` is compared only for hits. In the diagonal case the way from (5, 5, 5) to (1, 1,
    // 1) is 4√3 ≈ 6.9282, so it is a length in world units, although the given direction has
    // length √3.
    struct Case {
        Vec3 origin, direction;
        bool hit;
        float distance;
    } cases[] = {
        {Vec3(0, 0, 5), Vec3(0, 0, -1), true, 4.0f},     // straight on
        {Vec3(0, 0, 5), Vec3(0, 0, 1), false, 0.0f},     // box behind
        {Vec3(0, 0, 0), Vec3(1, 0, 0), true, 0.0f},      // origin inside
        {Vec3(0, 3, 5), Vec3(0, 0, -1), false, 0.0f},    // passes above
        {Vec3(5, 5, 5), Vec3(-1, -1, -1), true, 6.9282f},  // diagonal to the corner
        {Vec3(1, 5, 0), Vec3(0, -1, 0), true, 4.0f},     // grazing an edge plane
        {Vec3(0, 0, 5), Vec3(0, 0, 0), false, 0.0f},     // no direction
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a hit which wrote nothing would fail, even where 0 is expected.
        float distance = -1.0f;
        Ray ray(c.origin, c.direction);
        EXPECT_EQ(ray.intersects(box, &distance), c.hit) << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-3);
        }
    }
}

TEST(AABBTest, FrustumKeepsBoxesInsideOrCrossingAndDropsTheRest) {
    Mat4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 100.0f);
    // The projection alone is enough because the view is the identity.
    Frustum frustum(projection);  // camera at the origin looking down −z
    EXPECT_TRUE(frustum.containsBox(AABB(Vec3(-1, -1, -11), Vec3(1, 1, -9))));
    EXPECT_TRUE(frustum.containsBox(AABB(Vec3(-1, -1, -101), Vec3(1, 1, -99))));  // crosses the far plane
    EXPECT_FALSE(frustum.containsBox(AABB(Vec3(-1, -1, 9), Vec3(1, 1, 11))));     // behind
    EXPECT_FALSE(frustum.containsBox(AABB(Vec3(-1, -1, -201), Vec3(1, 1, -199))));  // beyond far
    // At depth 11 the view reaches only 11 × tan 30° ≈ 6.35 to the side, far short of x = 50.
    EXPECT_FALSE(frustum.containsBox(AABB(Vec3(50, -1, -11), Vec3(52, 1, -9))));  // off to the side
    EXPECT_FALSE(frustum.containsBox(AABB()));
}

}  // namespace
}  // namespace hop
