// The ribbon trail without GL: band growth up to the trail length and element count, fading along
// the length and with age, widths, following and letting go, several chains, the render transform.
#include "engine/scene3d/BillboardChain.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Node.h"
#include "engine/render/RenderQueue.h"
#include "tests/engine/scene3d/QueuedQuads.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace hop {
namespace {

constexpr float FRAME = 1.0f / 60.0f;

class BillboardChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        chain = RefPtr<BillboardChain>(BillboardChain::create("trail", "", 11, 1));
        ASSERT_TRUE(chain);
        chain->setTrailLength(100);
        chain->setInitialWidth(0, 6);
        chain->setInitialColour(0, Color4F(1, 0.5f, 0, 1));
        node = RefPtr<Node>(Node::create());
        ASSERT_TRUE(chain->addNode(node.get()));
    }
    void TearDown() override { AutoreleasePool::getInstance().drain(); }

    /// Moves the node along +x by `step` per frame for `frames` frames.
    void travel(float step, int frames) {
        for (int i = 0; i < frames; ++i) {
            node->setPosition3D(node->getPosition3D() + Vec3(step, 0, 0));
            chain->update(FRAME);
        }
    }
    /// Renders for a camera on +z looking down -z; returns the queued (view-space) quads.
    std::vector<Quad> render(const Mat4& transform = Mat4(1.0f)) {
        RenderQueue queue;
        Mat4 view = glm::lookAt(Vec3(0, 0, 50), Vec3(0, 0, 0), Vec3(0, 1, 0));
        queue.beginPass(view, Mat4(1.0f), 1);
        chain->render(queue, transform, BlendFunc{blend::SrcAlpha, blend::One});
        if (queue.getCommandCount() == 0) return {};
        const QuadCommand& cmd = queue.getQuadCommand(0);
        lastState = cmd.getRenderState();
        return test::queuedQuads(queue);
    }

    RefPtr<BillboardChain> chain;
    RefPtr<Node> node;
    RenderState lastState;
};

TEST_F(BillboardChainTest, BandGrowsWithTheMovementUpToTheTrailLength) {
    struct Stage {
        int frames;
        float length;
        size_t elements;
    };
    // 2 units a frame, a fixed point every 10 units (100 / (11 - 1)), plus the moving head.
    const Stage stages[] = {{5, 10, 3}, {10, 30, 5}, {20, 70, 9}, {100, 100, 12}, {50, 100, 12}};
    for (const Stage& s : stages) {
        travel(2.0f, s.frames);
        EXPECT_NEAR(chain->getChainLength(0), s.length, 1e-3) << s.frames;
        EXPECT_EQ(chain->getElements(0).size(), s.elements) << s.frames;
    }
    // The head is the node, the band lies behind it.
    EXPECT_EQ(chain->getElements(0).front().position, node->getPosition3D());
    EXPECT_NEAR(chain->getElements(0).back().position.x, node->getPositionX() - 100.0f, 1e-3);
    // A shorter trail cuts the band at once.
    chain->setTrailLength(40);
    EXPECT_NEAR(chain->getChainLength(0), 40.0f, 1e-3);
}

TEST_F(BillboardChainTest, BandFadesTowardsTheEndOfTheTrailLength) {
    travel(2.0f, 100);
    std::vector<Quad> quads = render();
    ASSERT_EQ(quads.size(), 10u);
    // Head quad: full colour (premultiplied), width 6 across the camera's view.
    EXPECT_EQ(quads[0].topLeft.color, glm::u8vec4(255, 128, 0, 255));
    EXPECT_NEAR(std::fabs(quads[0].topLeft.position.y - quads[0].bottomLeft.position.y), 6.0f, 1e-3);
    // Alpha falls along the band and reaches 0 at the trail length.
    for (size_t i = 1; i < quads.size(); ++i) EXPECT_LT(quads[i].topLeft.color.a, quads[i - 1].topLeft.color.a);
    EXPECT_EQ(quads.back().topRight.color.a, 0);
    // u runs from 0 at the head to 1 at the trail length.
    EXPECT_FLOAT_EQ(quads[0].topLeft.texCoord.x, 0.0f);
    EXPECT_NEAR(quads.back().topRight.texCoord.x, 1.0f, 1e-4);
    // Half as long a trail over the same path: the same band fades twice as fast.
    chain->setTrailLength(50);
    std::vector<Quad> half = render();
    EXPECT_EQ(half.back().topRight.color.a, 0);
    EXPECT_LT(half[2].topLeft.color.a, quads[2].topLeft.color.a);
    // Without vertex colours the band is white.
    chain->setUseVertexColours(false);
    EXPECT_EQ(render().back().topRight.color, glm::u8vec4(255, 255, 255, 255));
}

TEST_F(BillboardChainTest, AgeingChangesColourAndWidthAndFadedPointsGo) {
    chain->setFadeAlongTrail(false);
    chain->setColourChange(0, Color4F(0, 0, 0, -1.0f));  // gone after one second
    chain->setWidthChange(0, -2.0f);
    travel(2.0f, 30);
    chain->removeNode(node.get());
    EXPECT_EQ(chain->getChainIndexForNode(node.get()), -1);
    size_t before = chain->getElements(0).size();
    travel(2.0f, 45);  // the node moves on but is no longer followed
    EXPECT_EQ(chain->getElements(0).front().position.x, 60.0f);
    EXPECT_LT(chain->getElements(0).size(), before);  // the oldest points faded out
    std::vector<Quad> quads = render();
    ASSERT_FALSE(quads.empty());
    EXPECT_LT(quads[0].topLeft.color.a, 255 / 3);
    EXPECT_LT(std::fabs(quads[0].topLeft.position.y - quads[0].bottomLeft.position.y), 5.0f);
    travel(2.0f, 40);
    EXPECT_TRUE(chain->getElements(0).empty());
    EXPECT_TRUE(render().empty());
}

TEST_F(BillboardChainTest, ChainsFollowOneNodeEach) {
    chain->setNumberOfChains(2);
    RefPtr<Node> other(Node::create());
    EXPECT_TRUE(chain->addNode(other.get()));
    EXPECT_EQ(chain->getChainIndexForNode(other.get()), 1);
    RefPtr<Node> third(Node::create());
    EXPECT_FALSE(chain->addNode(third.get()));  // both chains taken
    other->setPosition3D(Vec3(0, 0, -30));
    chain->update(FRAME);
    EXPECT_NEAR(chain->getChainLength(1), 30.0f, 1e-3);
    EXPECT_FLOAT_EQ(chain->getChainLength(0), 0.0f);
    chain->setInitialWidth(5, 1);  // logged, ignored
    EXPECT_FLOAT_EQ(chain->getInitialWidth(5), 0.0f);
    EXPECT_EQ(BillboardChain::create("bad", "", 1, 1), nullptr);
    EXPECT_EQ(BillboardChain::create("bad", "", 10, 0), nullptr);
}

TEST_F(BillboardChainTest, RenderKeepsTheBandInTheWorldWhateverTheTransform) {
    travel(2.0f, 20);
    chain->setDepthTest(true);
    chain->setDepthWrite(false);
    std::vector<Quad> plain = render();
    // The drawing node sits elsewhere and is turned: the band must not move with it.
    Mat4 transform = glm::rotate(glm::translate(Mat4(1.0f), Vec3(30, -5, 7)), 0.7f, Vec3(0, 1, 0));
    std::vector<Quad> moved = render(transform);
    ASSERT_EQ(plain.size(), moved.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_NEAR(glm::length(plain[i].topLeft.position - moved[i].topLeft.position), 0.0f, 1e-3);
        EXPECT_NEAR(glm::length(plain[i].bottomRight.position - moved[i].bottomRight.position), 0.0f, 1e-3);
    }
    EXPECT_TRUE(lastState.depthTest);
    EXPECT_FALSE(lastState.depthWrite);
    // Additive over premultiplied colours: (SrcAlpha, One) is drawn as (One, One).
    EXPECT_EQ(lastState.blendFunc, (BlendFunc{blend::One, blend::One}));
}

}  // namespace
}  // namespace hop
