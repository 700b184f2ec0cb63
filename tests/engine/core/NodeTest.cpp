// The node tree: ordering, drawing traversal, transforms, bounding boxes, colour cascading, lifecycle.
#include "CoreTestSupport.h"

#include "engine/core/ActionsFlow.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/ActionsTransform.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectPool.h"

#include "bench/AllocationCounter.h"
#include "tests/support/LogCapture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstring>

namespace coretest {
namespace {

using namespace hop;
using Calls = std::vector<std::string>;

// Adds nothing to the shared fixture; it gives these tests their own suite name.
class NodeTest : public CoreTest {};

/// Records its name when drawn.
class Drawn : public Node {
public:
    // The new node is left to the autorelease pool, so a caller that needs it past the next drain
    // must retain it or add it to a parent. The call list is not owned and has to outlive the
    // node.
    static Drawn* create(const std::string& name, Calls* calls) {
        auto* d = new Drawn(name, calls);
        d->autorelease();
        return d;
    }
    // Nothing is put in the queue. The list therefore shows the order in which the traversal calls
    // draw, not an order a renderer might sort into later.
    void draw(RenderQueue&, const Mat4& transform, uint32_t) override {
        m_calls->push_back(m_name);
        lastTransform = transform;
    }
    Mat4 lastTransform{1.0f};

private:
    // The name is also set on the node itself, so that getChildByName finds it.
    Drawn(const std::string& name, Calls* calls) : m_name(name), m_calls(calls) { setName(name); }
    std::string m_name;
    Calls* m_calls;
};

// The queue is thrown away after the visit, as the tests look only at what the draw calls
// recorded. The root is visited under the identity as its parent transform.
void visitAll(Node* root, uint16_t cameraFlag = CAMERA_FLAG_DEFAULT) {
    RenderQueue queue;
    root->visit(queue, cameraFlag, Mat4(1.0f), 0);
}

TEST_F(NodeTest, VisitDrawsByLocalZOrderThenOrderOfArrival) {
    Calls calls;
    Drawn* root = Drawn::create("root", &calls);
    // Takes a reference, so the root does not depend on the one the autorelease pool is going to
    // drop.
    hop::RefPtr<Node> hold(root);
    root->addChild(Drawn::create("a0", &calls), 0);
    root->addChild(Drawn::create("b-1", &calls), -1);
    root->addChild(Drawn::create("c0", &calls), 0);
    root->addChild(Drawn::create("d1", &calls), 1);
    root->addChild(Drawn::create("e-1", &calls), -1);
    visitAll(root);
    // Children with a negative z-order come before their parent, those at zero or above after it.
    // So b-1 and e-1 lead in order of arrival, then root, then the two at 0, then d1.
    EXPECT_EQ(calls, (Calls{"b-1", "e-1", "root", "a0", "c0", "d1"}));

    // Changing a child's z-order puts it behind the others of its new z-order.
    calls.clear();
    // The z-order passed is the one a0 already has. It still counts as a new arrival, so a0 moves
    // behind c0.
    root->reorderChild(root->getChildByName("a0"), 0);
    visitAll(root);
    EXPECT_EQ(calls, (Calls{"b-1", "e-1", "root", "c0", "a0", "d1"}));
}

TEST_F(NodeTest, VisitSkipsInvisibleSubtreesAndDrawsOnlyForMatchingCameras) {
    Calls calls;
    Drawn* root = Drawn::create("root", &calls);
    hop::RefPtr<Node> hold(root);
    Drawn* hidden = Drawn::create("hidden", &calls);
    Drawn* hiddenChild = Drawn::create("hiddenChild", &calls);
    Drawn* world = Drawn::create("world", &calls);
    Drawn* worldChild = Drawn::create("worldChild", &calls);
    Drawn* ui = Drawn::create("ui", &calls);
    root->addChild(hidden);
    hidden->addChild(hiddenChild);
    hidden->setVisible(false);
    root->addChild(world);
    world->addChild(worldChild);
    root->addChild(ui);
    world->setCameraMask(CAMERA_FLAG_USER1);  // applied to its children as well
    ui->setCameraMask(CAMERA_FLAG_DEFAULT | CAMERA_FLAG_USER1, false);
    EXPECT_EQ(worldChild->getCameraMask(), CAMERA_FLAG_USER1);

    visitAll(root, CAMERA_FLAG_DEFAULT);
    // The hidden node takes its visible child out with it. The world branch is missing because its
    // mask has only the USER1 bit.
    EXPECT_EQ(calls, (Calls{"root", "ui"}));
    calls.clear();
    visitAll(root, CAMERA_FLAG_USER1);
    // The root's own mask does not match this camera, so it is not drawn, yet its children are
    // still visited. The mask filters a node's own draw, while visibility cuts off the whole
    // subtree.
    EXPECT_EQ(calls, (Calls{"world", "worldChild", "ui"}));

    // Without the flag to pass it on, the new mask stays on this node and the child keeps the one
    // it was given before.
    world->setCameraMask(CAMERA_FLAG_USER2, false);
    EXPECT_EQ(worldChild->getCameraMask(), CAMERA_FLAG_USER1);
}

// One node without a parent: its rotation is in degrees about x, y and z, and the local point must
// land on expectedWorld.
struct TransformCase {
    const char* name;
    Vec3 position, rotation, scale;
    Vec2 anchor;
    Size content;
    Vec3 local, expectedWorld;
};

TEST_F(NodeTest, NodeToWorldAndBackFollowPositionRotationScaleAndAnchor) {
    // For the scaled and turned case, the anchor of a 20 by 10 node is at (10, 5), so the local
    // origin lies at (-10, -5) from it. Scaling by 2 gives (-20, -10), a clockwise quarter turn
    // gives (-10, 20), and adding the position (100, 50) gives (90, 70). The cases with two or
    // three turning axes pin the order: with x, y and z all at 90, +y goes to +z, then to +x, then
    // to -y.
    const std::vector<TransformCase> cases = {
        {"translation", {100, 50, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0}, {0, 0}, {1, 2, 0}, {101, 52, 0}},
        {"anchor in the middle", {100, 50, 0}, {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f}, {20, 10}, {0, 0, 0}, {90, 45, 0}},
        {"2D rotation is clockwise", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {0, 0}, {0, 0}, {1, 0, 0}, {0, -1, 0}},
        {"scale then rotate about the anchor", {100, 50, 0}, {0, 0, 90}, {2, 2, 1}, {0.5f, 0.5f}, {20, 10},
         {0, 0, 0}, {90, 70, 0}},
        {"yaw 90 turns +x to -z", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0}, {0, 0}, {1, 0, 0}, {0, 0, -1}},
        {"pitch 90 turns +y to +z", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0}, {0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"x before y", {0, 0, 0}, {90, 90, 0}, {1, 1, 1}, {0, 0}, {0, 0}, {0, 1, 0}, {1, 0, 0}},
        {"x, then y, then z", {0, 0, 0}, {90, 90, 90}, {1, 1, 1}, {0, 0}, {0, 0}, {0, 1, 0}, {0, -1, 0}},
        {"y before z", {0, 0, 0}, {0, 90, 90}, {1, 1, 1}, {0, 0}, {0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"3D position and scale", {1, 2, 3}, {0, 0, 0}, {2, 3, 4}, {0, 0}, {0, 0}, {1, 1, 1}, {3, 5, 7}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        hop::RefPtr<Node> node(Node::create());
        node->setPosition3D(c.position);
        node->setRotation3D(c.rotation);
        node->setScale3D(c.scale);
        node->setAnchorPoint(c.anchor);
        node->setContentSize(c.content);
        Vec3 world = node->convertToWorldSpace3D(c.local);
        EXPECT_NEAR(world.x, c.expectedWorld.x, 1e-4f);
        EXPECT_NEAR(world.y, c.expectedWorld.y, 1e-4f);
        EXPECT_NEAR(world.z, c.expectedWorld.z, 1e-4f);
        // The inverse has to bring the computed world point back to where it started, which checks
        // both directions with one set of numbers.
        Vec4 back = node->getWorldToNodeTransform() * Vec4(world, 1.0f);
        EXPECT_NEAR(back.x, c.local.x, 1e-4f);
        EXPECT_NEAR(back.y, c.local.y, 1e-4f);
        EXPECT_NEAR(back.z, c.local.z, 1e-4f);
    }
}

// The local transform is built straight from the angles, with shortcuts for one turning axis; it
// must be the rotation the quaternion describes, whichever axes turn.
TEST_F(NodeTest, LocalTransformTurnsAsTheRotationQuaternionOnEveryMixOfAxes) {
    // Single axes, pairs and all three are covered, along with angles beyond a full turn, a very
    // small one and zeros with a minus sign, which compare equal to zero and so may take a
    // shortcut.
    const std::vector<Vec3> angles = {
        {0, 37.5f, 0},  {0, -200, 0},    {0, 0, 33},        {0, 0, -725},     {61, 0, 0},
        {10, 20, 0},    {0, 20, 30},     {10, 0, 30},       {-45, 135, 270},  {1e-3f, 89.999f, -0.5f},
        {-0.0f, 90, 0}, {0, 90, -0.0f},  {12345, -678, 90},
    };
    for (const Vec3& degrees : angles) {
        SCOPED_TRACE(testing::Message() << degrees.x << ", " << degrees.y << ", " << degrees.z);
        hop::RefPtr<Node> node(Node::create());
        node->setScale3D(Vec3(2, 3, 4));
        node->setPosition3D(Vec3(5, 6, 7));
        node->setRotation3D(degrees);
        const glm::mat3 expected = glm::mat3_cast(node->getRotationQuat());
        const Mat4& local = node->getNodeToParentTransform();
        const Vec3 scale(2, 3, 4);
        for (int col = 0; col < 3; ++col) {
            // Scale applies before rotation, so each column of the product is the rotation's
            // column times that axis's scale. Scales of 2, 3 and 4 differ so that a mixed-up axis
            // cannot pass unnoticed.
            for (int row = 0; row < 3; ++row) EXPECT_NEAR(local[col][row], expected[col][row] * scale[col], 1e-5f);
            EXPECT_EQ(local[col][3], 0.0f);
        }
        // The translation is compared exactly, as neither the rotation nor the scale may touch it.
        EXPECT_EQ(local[3], Vec4(5, 6, 7, 1));
    }
}

// A node at rest (or turned back to zero, of either sign) has the exact identity as its local
// transform: the visit's no-product shortcut under layers and scenes depends on the bits.
TEST_F(NodeTest, ANodeAtRestHasTheExactIdentityAsItsLocalTransform) {
    const Mat4 identity(1.0f);
    const std::vector<Vec3> restingAngles = {{0, 0, 0}, {-0.0f, 0, 0}, {0, -0.0f, 0}, {0, 0, -0.0f}, {-0.0f, -0.0f, -0.0f}};
    for (const Vec3& degrees : restingAngles) {
        hop::RefPtr<Node> node(Node::create());
        // Turning the node and reading its transform first makes sure a turned matrix was really
        // built, so going back to rest has to replace it.
        node->setRotation3D(Vec3(0, 30, 0));
        (void)node->getNodeToParentTransform();
        node->setRotation3D(degrees);
        // Comparing bytes is stricter than comparing values: a -0.0 left in the matrix equals 0.0
        // as a number but fails here.
        EXPECT_EQ(std::memcmp(&node->getNodeToParentTransform(), &identity, sizeof(Mat4)), 0)
            << degrees.x << ", " << degrees.y << ", " << degrees.z;
    }
}

TEST_F(NodeTest, TransformsComposeDownTheTreeAndVisitHandsThemToDraw) {
    Calls calls;
    hop::RefPtr<Node> root(Node::create());
    Node* parent = Node::create();
    Drawn* child = Drawn::create("child", &calls);
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(Vec2(10, 20));
    parent->setScale(2.0f);
    child->setPosition(Vec2(5, 5));
    // The point (1, 0) is moved by the child to (6, 5), doubled by the parent to (12, 10) and
    // moved by (10, 20) to (22, 30). The next line takes the same way back.
    EXPECT_EQ(child->convertToWorldSpace(Vec2(1, 0)), Vec2(22, 30));
    EXPECT_EQ(child->convertToNodeSpace(Vec2(22, 30)), Vec2(1, 0));
    visitAll(root.get());
    EXPECT_EQ(child->lastTransform, child->getNodeToWorldTransform());
    // Moving the parent after a visit shows in the next one.
    parent->setPosition(Vec2(0, 0));
    visitAll(root.get());
    // With the parent at the origin but still scaled by 2, the child's origin at (5, 5) lands on
    // (10, 10).
    EXPECT_EQ(Vec2(child->lastTransform * Vec4(0, 0, 0, 1)), Vec2(10, 10));
}

// Under the identity a node's world transform is its own, without a product; wherever an
// ancestor moves, turns or is visited under another transform, the world transforms handed to
// draw must still be the full products.
TEST_F(NodeTest, WorldTransformsAreTheFullProductsWhereverTheIdentityShortcutApplies) {
    // The change is made between two visits of the same tree, so a transform kept from the first
    // visit must not survive into the second.
    struct Case {
        const char* name;
        std::function<void(Node* root, Node* layer, Node* child)> change;
        Mat4 rootTransform;  // handed to the root's visit
    };
    // This shift comes from outside the tree, so getNodeToWorldTransform does not include it. That
    // is why the checks below multiply rootTransform in front.
    const Mat4 shifted = glm::translate(Mat4(1.0f), Vec3(100.0f, 0.0f, 0.0f));
    const std::vector<Case> cases = {
        {"all at the identity", [](Node*, Node*, Node*) {}, Mat4(1.0f)},
        {"the child moved", [](Node*, Node*, Node* c) { c->setPosition3D(Vec3(1, 2, 3)); }, Mat4(1.0f)},
        {"the layer moved", [](Node*, Node* l, Node*) { l->setPosition(Vec2(5, 0)); }, Mat4(1.0f)},
        {"the layer turned", [](Node*, Node* l, Node*) { l->setRotation3D(Vec3(0, 30, 0)); }, Mat4(1.0f)},
        {"the root scaled", [](Node* r, Node*, Node*) { r->setScale(2.0f); }, Mat4(1.0f)},
        {"the root visited under another transform", [](Node*, Node*, Node*) {}, shifted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls calls;
        hop::RefPtr<Node> root(Node::create());
        Node* layer = Node::create();
        Drawn* child = Drawn::create("child", &calls);
        Drawn* grandchild = Drawn::create("grandchild", &calls);
        root->addChild(layer);
        layer->addChild(child);
        child->addChild(grandchild);
        grandchild->setPosition(Vec2(0, 7));
        RenderQueue queue;
        root->visit(queue, CAMERA_FLAG_DEFAULT, c.rootTransform, 0);  // a first visit at the identity
        c.change(root.get(), layer, child);
        root->visit(queue, CAMERA_FLAG_DEFAULT, c.rootTransform, 0);
        // The two sides may multiply the same matrices in a different order and round differently,
        // so they are compared within a small tolerance.
        const auto near = [](const Mat4& a, const Mat4& b) {
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 4; ++row)
                    if (std::fabs(a[col][row] - b[col][row]) > 1e-5f) return false;
            return true;
        };
        EXPECT_TRUE(near(child->lastTransform, c.rootTransform * child->getNodeToWorldTransform()));
        EXPECT_TRUE(near(grandchild->lastTransform, c.rootTransform * grandchild->getNodeToWorldTransform()));
        // The layer going back to the identity brings the shortcut back, still exact.
        layer->setPosition(Vec2(0, 0));
        layer->setRotation3D(Vec3(0.0f));
        root->visit(queue, CAMERA_FLAG_DEFAULT, c.rootTransform, 0);
        EXPECT_TRUE(near(grandchild->lastTransform, c.rootTransform * grandchild->getNodeToWorldTransform()));
        // A subtree visited on its own (a render texture's) is drawn from the transform handed in.
        child->visit(queue, CAMERA_FLAG_DEFAULT, Mat4(1.0f), 0);
        // The visit starts at the child, so only the child's and the grandchild's own transforms
        // count. In the case where the root is scaled, a world transform kept from the full visits
        // would still carry that scale and fail here.
        EXPECT_TRUE(near(grandchild->lastTransform, child->getNodeToParentTransform() * grandchild->getNodeToParentTransform()));
    }
}

TEST_F(NodeTest, LayersAndScenesPlaceTheirBottomLeftCornerAtThePosition) {
    // The design size has to be set before the layer is created, because the layer takes its
    // content size from it.
    director()->setDesignSize(Size(960, 1920));
    Layer* layer = Layer::create();
    hop::RefPtr<Node> hold(layer);
    EXPECT_EQ(layer->getContentSize(), Size(960, 1920));
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    layer->setPosition(Vec2(10, 20));
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20));
    layer->setScale(0.5f);  // scales about its middle
    // With its corner at (10, 20) the layer's middle, local (480, 960), is at (490, 980). Scaling
    // about the middle leaves that point where it was, although the corner moves.
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(480, 960)), Vec2(490, 980));
}

struct BoxCase {
    const char* name;
    Vec2 position, anchor;
    float rotation, scale;
    Rect expected;
};

TEST_F(NodeTest, BoundingBoxIsTheContentInParentSpace) {
    // In the quarter turn the 40 by 20 content becomes 20 wide and 40 high about its centre at
    // (100, 100), which puts the lower left corner at (90, 80).
    const std::vector<BoxCase> cases = {
        {"plain", {5, 6}, {0, 0}, 0, 1, Rect(5, 6, 40, 20)},
        {"centred", {100, 100}, {0.5f, 0.5f}, 0, 1, Rect(80, 90, 40, 20)},
        {"scaled", {100, 100}, {0.5f, 0.5f}, 0, 2, Rect(60, 80, 80, 40)},
        {"turned a quarter", {100, 100}, {0.5f, 0.5f}, 90, 1, Rect(90, 80, 20, 40)},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        hop::RefPtr<Node> node(Node::create());
        node->setContentSize(Size(40, 20));
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setRotation(c.rotation);
        node->setScale(c.scale);
        Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-3f);
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-3f);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3f);
    }
    // The edge belongs to the rectangle: x = 10 is inside a width of 10, and 10.5 is not.
    EXPECT_TRUE(Rect(0, 0, 10, 10).contains(Vec2(10, 0)));
    EXPECT_FALSE(Rect(0, 0, 10, 10).contains(Vec2(10.5f, 0)));
}

TEST_F(NodeTest, OpacityAndColourCascadeToDisplayedValues) {
    hop::RefPtr<Node> panel(Node::create());
    Node* button = Node::create();
    Node* label = Node::create();
    panel->addChild(button);
    button->addChild(label);

    panel->setOpacity(128);
    EXPECT_EQ(button->getDisplayedOpacity(), 255);  // no cascading yet
    panel->setCascadeOpacityEnabled(true);
    EXPECT_EQ(button->getDisplayedOpacity(), 128);
    EXPECT_EQ(label->getDisplayedOpacity(), 255);  // the button does not cascade
    button->setCascadeOpacityEnabled(true);
    button->setOpacity(128);
    EXPECT_EQ(button->getOpacity(), 128);
    // The button's own 128 is scaled by the panel's 128 out of 255, which gives about 64.25 and is
    // stored as 64. The label, opaque itself, shows the same value.
    EXPECT_EQ(button->getDisplayedOpacity(), 64);
    EXPECT_EQ(label->getDisplayedOpacity(), 64);
    panel->setOpacity(0);  // a fade of the panel reaches every level
    EXPECT_EQ(label->getDisplayedOpacity(), 0);
    panel->setOpacity(255);
    // The button's own opacity outlived the fade to 0, since cascading changes displayed values
    // only. Once the panel is opaque again the label is back at 128.
    EXPECT_EQ(label->getDisplayedOpacity(), 128);

    panel->setCascadeColorEnabled(true);
    panel->setColor(Color3B(255, 128, 0));
    button->setColor(Color3B(128, 255, 255));
    // Each channel is multiplied on its own: 128 by 255, 255 by 128 and 255 by 0, each over 255,
    // give 128, 128 and 0. The label stays white, as the button passes on opacity but not colour.
    EXPECT_EQ(button->getDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(label->getDisplayedColor(), Color3B::WHITE);

    // A child added later picks the cascade up; a removed one drops it.
    Node* late = Node::create();
    panel->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(255, 128, 0));
    // This reference keeps the node for the check after the panel has let go of it.
    hop::RefPtr<Node> keep(late);
    late->removeFromParent();
    EXPECT_EQ(late->getDisplayedColor(), Color3B::WHITE);
    panel->setCascadeOpacityEnabled(false);
    // With the panel's cascade off, the button falls back to its own opacity, whatever the panel's
    // is.
    EXPECT_EQ(button->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, EnterRunsParentFirstAndExitChildrenFirst) {
    Scene* scene = runScene();
    Probe* parent = Probe::create("parent", &log);
    Probe* child = Probe::create("child", &log);
    Probe* grandchild = Probe::create("grandchild", &log);
    parent->addChild(child);
    child->addChild(grandchild);
    // The subtree is put together before it joins the running scene, so nothing is logged until
    // this call, which brings in all three nodes at once.
    scene->addChild(parent);
    // Entering takes two passes over the subtree, each parent first: no node is told it has
    // entered before the last grandchild has been through enter. Leaving also takes two passes,
    // each with the deepest node first.
    EXPECT_EQ(log, (Calls{"parent:enter", "child:enter", "grandchild:enter", "parent:entered", "child:entered",
                          "grandchild:entered"}));
    EXPECT_TRUE(grandchild->isRunning());
    log.clear();
    // Passing false asks for no cleanup, so the log holds only the leaving and exit calls.
    parent->removeFromParent(false);
    EXPECT_EQ(log, (Calls{"grandchild:leaving", "child:leaving", "parent:leaving", "grandchild:exit",
                          "child:exit", "parent:exit"}));
    EXPECT_FALSE(child->isRunning());
}

// Every node that leaves the tree is paused, and one that comes back is resumed: the run drops
// cells and decorators all the time. Once the books have reached their size none of it allocates,
// from the heap or from the object pool.
TEST_F(NodeTest, LeavingEnteringPausingAndResumingAllocateNothingOnceWarm) {
    // Each round has to end with the node back in the scene and running, because it is repeated on
    // the same nodes.
    struct Case {
        const char* name;
        std::function<void(Scene*, Node*)> round;
    };
    const std::vector<Case> cases = {
        {"removed without cleanup and added again",
         [](Scene* scene, Node* node) {
             node->removeFromParent(false);
             scene->addChild(node);
         }},
        {"removed with cleanup and added again",
         [](Scene* scene, Node* node) {
             node->removeFromParent(true);
             scene->addChild(node);
         }},
        {"paused and resumed in the tree",
         [](Scene*, Node* node) {
             node->pause();
             node->resume();
         }},
    };
    const auto allocations = [] {
        // Both counters are needed: memory served by the object pool need not show up as a heap
        // allocation.
        return hop::bench::heapAllocations() + ObjectPool::getInstance().getAllocationCount();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = runScene();
        // Bare nodes, nodes with a child, with a running action, with a timer: each kind keeps
        // different books.
        std::vector<RefPtr<Node>> nodes;
        // The remainder of i by 4 picks the kind, giving ten bare nodes, ten with a child, ten
        // with an action and ten with a timer.
        for (int i = 0; i < 40; ++i) {
            Node* node = Node::create();
            if (i % 4 == 1) node->addChild(Node::create());
            if (i % 4 == 2) node->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
            if (i % 4 == 3) node->schedule([](float) {}, "tick", 0.5f);
            scene->addChild(node);
            nodes.emplace_back(node);
        }
        // Lets the new actions and timers run before anything is counted.
        stepFrames(2);
        unsigned long long steady = 0;
        for (int round = 0; round < 4; ++round) {
            // The frame step lies inside the measured span, so work that a removal or a resume
            // puts off until the next frame is counted as well.
            const unsigned long long before = allocations();
            for (const RefPtr<Node>& node : nodes) c.round(scene, node.get());
            stepFrames(1);
            // The first round may grow the books to their size.
            if (round > 0) steady += allocations() - before;
        }
        // The sum covers the last three of the four rounds, and a single allocation in them fails
        // the case.
        EXPECT_EQ(steady, 0u);
        reset();
    }
}

/// Removes a sibling when it enters the scene.
class SiblingRemover : public Probe {
public:
    static SiblingRemover* create(const std::string& name, Calls* log) {
        auto* p = new SiblingRemover(name, log);
        p->autorelease();
        return p;
    }
    // A plain pointer without a reference, so that the removal can drop the last one and destroy
    // the victim on the spot.
    Node* victim = nullptr;
    void onEnter() override {
        // The base call comes first, so this node's own enter is logged before anything the
        // removal causes.
        Probe::onEnter();
        if (victim) victim->removeFromParent();
    }

private:
    using Probe::Probe;
};

TEST_F(NodeTest, ChildRemovedByASiblingDuringEnterNeverEnters) {
    Scene* scene = runScene();
    hop::RefPtr<Node> parent(Node::create());
    SiblingRemover* first = SiblingRemover::create("first", &log);
    Probe* second = Probe::create("second", &log);
    parent->addChild(first);
    parent->addChild(second);
    first->victim = second;
    // If the pool still held a reference to the second child, its death would be logged later than
    // the enter pass under test.
    director()->step(FRAME);  // drain: the parent holds its children alone
    scene->addChild(parent.get());
    // The second child is cleaned up and destroyed while its parent is still taking its children
    // through enter, so the parent's loop has to cope with a list that shrinks under it. No enter
    // or entered line may appear for that child.
    EXPECT_EQ(log, (Calls{"first:enter", "second:cleanup", "second:dead", "first:entered"}));
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(NodeTest, ChildrenFoundByTagAndNameAndRemovedSafely) {
    hop::RefPtr<Node> root(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    // The type of the third argument decides its meaning: a number is a tag, a string is a name.
    root->addChild(a, 2, 7);
    root->addChild(b, 0, "bee");
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(a->getLocalZOrder(), 2);
    EXPECT_EQ(root->getChildByName("bee"), b);
    EXPECT_EQ(b->getParent(), root.get());
    root->addChild(a);  // already has a parent: refused
    EXPECT_EQ(root->getChildrenCount(), 2u);
    root->removeChildByTag(7);
    // No child has this name, so the call must leave the remaining one alone.
    root->removeChildByName("nobody");
    EXPECT_EQ(root->getChildrenCount(), 1u);
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(NodeTest, SceneFindsItsRegisteredCamerasAndLights) {
    Scene* scene = runScene();
    Node* camera = Node::create();
    Node* light = Node::create();
    scene->addChild(camera);
    camera->addChild(light);
    EXPECT_EQ(light->getScene(), scene);
    scene->registerCamera(camera);
    // A second registration of the same camera is not kept twice: the list holds it once, and a
    // single unregister empties it.
    scene->registerCamera(camera);
    scene->registerLight(light);
    EXPECT_EQ(scene->getCameras(), (std::vector<Node*>{camera}));
    EXPECT_EQ(scene->getLights(), (std::vector<Node*>{light}));
    scene->unregisterCamera(camera);
    EXPECT_TRUE(scene->getCameras().empty());
    hop::RefPtr<Node> loose(Node::create());
    // The scene is found through the parents, so a node that hangs in no tree has none. The light
    // above found its scene through the camera.
    EXPECT_EQ(loose->getScene(), nullptr);
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// Each misuse gets a node that is already a child of the running scene.
struct MisuseCase {
    const char* name;
    std::function<void(hop::Node* running)> misuse;
};

TEST_F(NodeTest, MisuseIsLoggedAndTheTreeGoesOn) {
    using namespace hop;
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    const std::vector<MisuseCase> cases = {
        {"null child", [](Node* n) { n->addChild(nullptr); }},
        {"own child", [](Node* n) { n->addChild(n); }},
        {"child of two parents", [scene](Node* n) { scene->addChild(n); }},
        {"null action", [](Node* n) { n->runAction(nullptr); }},
        {"empty sequence", [](Node* n) { n->runAction(Sequence::create(std::vector<FiniteTimeAction*>{})); }},
        {"action already running elsewhere", [scene](Node* n) {
             Action* a = MoveBy::create(1.0f, Vec2(1, 0));
             scene->runAction(a);
             n->runAction(a);
         }},
        {"listener registered twice", [](Node* n) {
             auto* l = EventListenerKeyboard::create();
             dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
             dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
         }},
        {"null scene", [](Node*) { director()->pushScene(nullptr); }},
    };
    // Within this test the name stands for the captured log lines and hides the fixture's call
    // list of the same name.
    hop::test::LogCapture log;
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the first line looked at comes from this misuse and not from
        // an earlier one.
        log.clear();
        c.misuse(node);
        // Has to stop the test when no line came, because the next check reads the first one.
        ASSERT_FALSE(log.lines().empty());
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the line begins with the prefix.
        EXPECT_EQ(log.lines().front().rfind("Assert failed: ", 0), 0u) << log.lines().front();
    }
    EXPECT_EQ(node->getParent(), scene);
    // Two frames after all the misuses show that none of them left something behind that breaks a
    // step. The null scene, too, must not have replaced the running one.
    stepFrames(2);
    EXPECT_EQ(director()->getRunningScene(), scene);
}


// A node whose destructor takes a sibling out of the same parent (an owner and the shadow it hung
// beside itself) must not disturb the parent while the parent releases its children.
TEST(NodeLifetime, ChildDestructorRemovingASiblingWhileTheParentDies) {
    // Its destructor calls back into the parent that is just then releasing it, which is the
    // situation under test. The shadow is a plain pointer, so it must still be alive at that
    // moment.
    struct Owner : hop::Node {
        hop::Node* shadow = nullptr;
        int* deaths = nullptr;
        ~Owner() override {
            if (shadow) shadow->removeFromParent();
            ++*deaths;
        }
    };
    struct Counted : hop::Node {
        int* deaths = nullptr;
        ~Counted() override { ++*deaths; }
    };
    int deaths = 0;
    hop::Node* parent = hop::Node::create();
    // Together with the pool's reference from create this makes two, so the parent outlives the
    // release below and dies when the pool is drained.
    parent->retain();
    auto* owner = new Owner();
    owner->deaths = &deaths;
    auto* shadow = new Counted();
    shadow->deaths = &deaths;
    auto* after = new Counted();
    after->deaths = &deaths;
    owner->shadow = shadow;
    parent->addChild(owner);
    parent->addChild(shadow);
    parent->addChild(after);
    // A node made with new starts with the test's own reference, and addChild added the parent's.
    // After this release the parent alone keeps the owner alive.
    owner->release();
    shadow->release();  // the parent's reference keeps it until the owner takes it out
    // The test keeps its own reference to the last child: a second release of it by the dying
    // parent shows in its count instead of freeing memory still in use.
    parent->release();
    hop::AutoreleasePool::getInstance().drain();
    // The owner's destructor takes the shadow out of the parent, which drops the shadow's last
    // reference. That makes two deaths, while the third child lives on through the test's
    // reference.
    EXPECT_EQ(deaths, 2) << "the owner and its shadow die, each once";
    // The child had two references, the test's and the parent's, so exactly one must be left. A
    // count of 1 also makes the release below the one that destroys it.
    EXPECT_EQ(after->getReferenceCount(), 1u) << "the last child was released once by its parent";
    after->release();
    EXPECT_EQ(deaths, 3);
}

}  // namespace
}  // namespace coretest
