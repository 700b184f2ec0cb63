// Tests cameras: look-at orientation, moves and parents, frustum tests, and rays through screen points.
#include "engine/scene3d/Camera.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/scene3d/Model.h"
#include "tests/support/ScratchFolder.h"
#include "tests/engine/scene3d/TestModelFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace hop {
namespace {

// Column 2 of the world transform is the camera's +z axis. A camera looks along -z, hence the
// minus sign; normalising removes any scale from parents.
Vec3 worldForward(const Camera& camera) {
    return glm::normalize(-Vec3(camera.getNodeToWorldTransform()[2]));
}

void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraTest : public ::testing::Test {
protected:
    // The director is a singleton, so it is ended first to keep a running scene from reaching the
    // next test. The pool is drained after that.
    void TearDown() override {
        Director::getInstance()->end();
        AutoreleasePool::getInstance().drain();
    }
};

TEST_F(CameraTest, LookAtAimsTheViewAndKeepsUpUp) {
    struct Case {
        Vec3 position, target;
    } cases[] = {
        {Vec3(0, 0, 10), Vec3(0, 0, 0)},
        {Vec3(200, 43.30127f, 105), Vec3(-50, 0, -50)},  // the menu's camera
        {Vec3(0, 69.28203f, 40), Vec3(0, 0, -30)},       // the runner's camera
        {Vec3(5, 5, 5), Vec3(5, 0, 5.001f)},             // nearly straight down
        {Vec3(-3, 2, 1), Vec3(4, -1, 9)},
    };
    for (const Case& c : cases) {
        // A fresh camera for each case, so no orientation carries over from the one before.
        RefPtr<Camera> camera(Camera::createPerspective(60, 0.5f, 1, 5000));
        camera->setPosition3D(c.position);
        camera->lookAt(c.target, Vec3(0, 1, 0));
        expectNear(worldForward(*camera), glm::normalize(c.target - c.position));
        // Column 1 is the camera's up axis and column 0 its right axis. Up may lean but not point
        // below the horizon, and a level right axis means no roll. The small tolerance matters for
        // the nearly vertical view, where the up axis is almost horizontal.
        Vec3 up = Vec3(camera->getNodeToWorldTransform()[1]);
        EXPECT_GE(up.y, -1e-4f) << "camera turned upside down";
        EXPECT_NEAR(Vec3(camera->getNodeToWorldTransform()[0]).y, 0.0f, 1e-4) << "horizon tilted";
    }
}

TEST_F(CameraTest, MovingKeepsTheOrientationAndAParentMovesTheView) {
    RefPtr<Node> parent(Node::create());
    // A plain pointer is enough, since the parent holds the camera and is itself held by a RefPtr.
    Camera* camera = Camera::createPerspective(60, 1, 1, 1000);
    parent->addChild(camera);
    camera->setPosition3D(Vec3(0, 10, 10));
    camera->lookAt(Vec3(0, 0, 0));
    Vec3 forward = worldForward(*camera);
    // lookAt turns the camera once and does not track its target: after this move the direction is
    // still the old one, no longer towards the origin.
    camera->setPosition3D(Vec3(0, 10, -30));
    expectNear(worldForward(*camera), forward);

    // The parent glides along −z: the view follows, and a box ahead of the camera stays in view.
    parent->setPosition3D(Vec3(0, 0, -500));
    Vec3 eye = Vec3(camera->getNodeToWorldTransform()[3]);
    expectNear(eye, Vec3(0, 10, -530));
    // The view matrix is the inverse of the camera's world transform, so inverting it again must
    // give back the eye.
    expectNear(Vec3(glm::inverse(camera->getViewMatrix())[3]), eye);
    // From the eye at (0, 10, -530) the centre of this box is 10 down and 10 ahead, exactly along
    // the 45° view. The other box lies about 530 behind.
    AABB ahead(Vec3(-1, -1, -541), Vec3(1, 1, -539));
    AABB leftBehind(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    EXPECT_TRUE(camera->isVisibleInFrustum(ahead));
    EXPECT_FALSE(camera->isVisibleInFrustum(leftBehind));
    EXPECT_FALSE(camera->isVisibleInFrustum(AABB()));

    // A turned parent turns the camera with it.
    parent->setRotation3D(Vec3(0, 90, 0));
    // `forward` was taken while the parent was unturned. The mat3 leaves out the parent's
    // position, which must not affect a direction.
    expectNear(worldForward(*camera), glm::mat3(parent->getNodeToWorldTransform()) * forward);
}

TEST_F(CameraTest, FrustumFollowsEveryMoveOfTheCameraAndItsParent) {
    // The frustum is kept between tests of boxes: each change must still be seen at once.
    RefPtr<Node> parent(Node::create());
    Camera* camera = Camera::createPerspective(60, 1, 1, 100);
    parent->addChild(camera);
    const AABB box(Vec3(-1, -1, -51), Vec3(1, 1, -49));  // 50 ahead along -z
    struct Step {
        const char* what;
        std::function<void()> change;
        bool visible;
    };
    const std::vector<Step> steps = {
        {"at the start", [] {}, true},
        {"the camera turned away", [&] { camera->setRotation3D(Vec3(0, 180, 0)); }, false},
        {"turned back", [&] { camera->setRotation3D(Vec3(0, 0, 0)); }, true},
        {"the parent moved past the box", [&] { parent->setPosition3D(Vec3(0, 0, -60)); }, false},
        {"the parent moved back", [&] { parent->setPosition3D(Vec3(0, 0, 0)); }, true},
    };
    // The steps build on each other, so their order matters. With the parent at z = -60, for
    // example, the box around z = -50 is 10 behind the camera, and the next step brings it back
    // into view.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The first question must notice the change, the second must give the same answer with
        // nothing changed in between.
        EXPECT_EQ(camera->isVisibleInFrustum(box), step.visible);
        EXPECT_EQ(camera->isVisibleInFrustum(box), step.visible);  // asked again from the kept frustum
    }
}

TEST_F(CameraTest, ScreenCentreRayRunsAlongTheViewAndProjectInvertsUnproject) {
    Size view(960, 1920);
    RefPtr<Camera> camera(Camera::createPerspective(60, view.width / view.height, 1, 5000));
    camera->setPosition3D(Vec3(3, 40, 30));
    camera->lookAt(Vec3(0, 0, -10));
    // (480, 960) is half of 960 × 1920, so the ray has to follow the view axis.
    Ray ray = camera->getRayThroughScreenPoint(Vec2(480, 960), view);
    expectNear(ray.direction, worldForward(*camera));
    // The ray starts on the near plane, 1 unit in front of the eye, not at the eye itself.
    expectNear(ray.origin, Vec3(3, 40, 30) + worldForward(*camera) * 1.0f, 1e-2f);

    Vec3 world(7, -2, -15);
    // The z of `screen` carries the depth. unproject needs it to find one point again; x and y
    // alone give only a ray.
    Vec3 screen = camera->project(world, view);
    expectNear(camera->unproject(screen, view), world, 1e-2f);
}

TEST_F(CameraTest, RayThroughTheScreenPointOfAModelHitsItsWorldBox) {
    test::ScratchFolder scratch;
    const std::string dir = scratch.path() + "/";
    // Asserted because every cell below is loaded from this file.
    ASSERT_TRUE(test::writeBoxModel(dir + "cell.glb"));
    Size view(960, 1920);
    RefPtr<Node> board(Node::create());
    // Moved and turned so that the cells' own coordinates differ from world ones. A mix-up of the
    // two spaces would pick the wrong cell.
    board->setPosition3D(Vec3(-6, 0, 0));
    board->setRotation3D(Vec3(0, 30, 0));
    std::vector<Model*> cells;
    for (int i = 0; i < 4; ++i) {
        Model* cell = Model::create(dir + "cell.glb");
        ASSERT_NE(cell, nullptr);
        cell->setPosition3D(Vec3(float(i) * 4.0f, 0, 0));
        board->addChild(cell);
        cells.push_back(cell);
    }
    Camera* camera = Camera::createPerspective(60, view.width / view.height, 1, 5000);
    board->addChild(camera);
    // Given in the board's space: the cells stand at x = 0, 4, 8 and 12, so x = 6 is the middle of
    // the row.
    camera->setPosition3D(Vec3(6, 30, 21));
    camera->lookAt(Vec3(6, 0, 0));
    for (size_t target = 0; target < cells.size(); ++target) {
        Vec3 centre = cells[target]->getWorldBoundingBox().getCenter();
        // A round trip: the cell's centre goes to the screen, and the ray through that point must
        // come back to the same cell.
        Vec3 screen = camera->project(centre, view);
        Ray ray = camera->getRayThroughScreenPoint(Vec2(screen), view);
        // Stays -1 when no box is hit, which matches no target and fails the check.
        int firstHit = -1;
        float nearest = 1e9f;
        for (size_t i = 0; i < cells.size(); ++i) {
            float distance = 0;
            // The ray may cross several boxes, so the nearest hit counts, not the first in the
            // list.
            if (ray.intersects(cells[i]->getWorldBoundingBox(), &distance) && distance < nearest) {
                nearest = distance;
                firstHit = int(i);
            }
        }
        EXPECT_EQ(firstHit, int(target));
    }
    // A point on empty sky hits nothing.
    Ray sky = camera->getRayThroughScreenPoint(Vec2(480, 1900), view);
    for (Model* cell : cells) EXPECT_FALSE(sky.intersects(cell->getWorldBoundingBox()));
}

TEST_F(CameraTest, CamerasRegisterWithTheirSceneWhileInIt) {
    Scene* scene = Scene::create();
    // The scene is started and stepped with zero time before the camera exists, so the camera
    // joins a scene that is already set up.
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->step(0);
    RefPtr<Camera> camera(Camera::createPerspective(60, 1, 1, 100));
    EXPECT_EQ(camera->getCameraFlag(), 1);
    RefPtr<Node> holder(Node::create());
    // The camera joins the holder first and the scene gets only the holder. Registration must
    // therefore also work for a camera deeper in an added branch.
    holder->addChild(camera.get());
    scene->addChild(holder.get());
    ASSERT_EQ(scene->getCameras().size(), 1u);
    EXPECT_EQ(scene->getCameras()[0], camera.get());
    // The camera stays alive and stays a child of the holder, so the empty list comes from leaving
    // the scene, not from the camera being destroyed.
    holder->removeFromParent();
    EXPECT_TRUE(scene->getCameras().empty());
}

}  // namespace
}  // namespace hop
