// The game's ribbon: how it sets up the engine's trail, additive blending until changed, following
// its own node, and the short-name report.
#include "effects/RibbonTrail.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/render/RenderQueue.h"

namespace {

class RibbonTrailTest : public gametest::GameTest {
protected:
    // Draws the ribbon into a fresh queue and returns its first command's render state.
    hop::RenderState drawOnce(RibbonTrail* ribbon, size_t* commands) {
        hop::RenderQueue queue;
        // Identity matrices are enough, because the tests look at the render state of the commands
        // and not at where the ribbon lands.
        queue.beginPass(hop::Mat4(1.0f), hop::Mat4(1.0f), 1);
        ribbon->draw(queue, hop::Mat4(1.0f), 0);
        *commands = queue.getCommandCount();
        // With nothing queued there is no first command to ask, so a default state is returned.
        // Callers must check the command count before they trust the blend or depth values.
        return queue.getCommandCount() > 0 ? queue.getQuadCommand(0).getRenderState() : hop::RenderState();
    }
};

TEST_F(RibbonTrailTest, SetsUpTheTrailAsTheMenuRainbowNeedsIt) {
    RibbonTrail* ribbon = RibbonTrail::create("ribbontrail.png", 70, 2000);
    ASSERT_NE(ribbon, nullptr);
    hop::BillboardChain* trail = ribbon->getTrail();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->getName(), "RibbonTrail");
    EXPECT_EQ(trail->getNumberOfChains(), 1);
    EXPECT_EQ(trail->getMaxChainElements(), 100);
    EXPECT_FLOAT_EQ(trail->getTrailLength(), 2000.0f);
    EXPECT_TRUE(trail->isUsingVertexColours());
    EXPECT_FLOAT_EQ(trail->getInitialWidth(0), 70.0f);
    hop::Color4F white = trail->getInitialColour(0);
    // Four components that add up to 4 stand for opaque white, so the vertex colours leave the
    // texture's own colours as they are.
    EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
    EXPECT_TRUE(trail->isDepthTest());
    EXPECT_TRUE(trail->isDepthWrite());
    EXPECT_NE(trail->getTexture(), nullptr);
    EXPECT_EQ(ribbon->getBlendFunc(), hop::BlendFunc::Additive);
}

TEST_F(RibbonTrailTest, FollowsItsOwnNodeAndBlendsAsSet) {
    RibbonTrail* ribbon = RibbonTrail::create("ribbontrail.png", 70, 2000);
    ASSERT_NE(ribbon, nullptr);
    m_scene->addChild(ribbon);
    // The trail follows the ribbon itself, so moving the ribbon is what lays the trail down.
    // Without this the loop below would move a node that nothing tracks.
    ASSERT_TRUE(ribbon->getTrail()->addNode(ribbon));
    // The x position runs from 0 to 290 in steps of 10, with update called by hand after each
    // move. The chain must then be longer than 250, well inside the limit of 2000, so nothing has
    // to be cut off its tail.
    for (int i = 0; i < 30; ++i) {
        ribbon->setPosition3D(hop::Vec3(10.0f * i, 0, 0));
        ribbon->update(gametest::FRAME);
    }
    EXPECT_GT(ribbon->getTrail()->getChainLength(0), 250.0f);
    size_t commands = 0;
    hop::RenderState state = drawOnce(ribbon, &commands);
    ASSERT_GT(commands, 0u);
    // The trail's texture is premultiplied, so the engine draws a source factor of SrcAlpha as One.
    EXPECT_EQ(state.blendFunc.dst, hop::blend::One) << "additive until changed";
    EXPECT_TRUE(state.depthTest);
    ribbon->setBlendFunc(hop::BlendFunc::AlphaStraight);
    state = drawOnce(ribbon, &commands);
    EXPECT_EQ(state.blendFunc.dst, hop::blend::OneMinusSrcAlpha);
    // This undoes the addNode above, so the trail no longer follows the ribbon when the test ends.
    ribbon->getTrail()->removeNode(ribbon);
}

TEST_F(RibbonTrailTest, ShortTextureNameIsReportedAndStillTried) {
    // The name has only three characters, which is reported as invalid. The report does not stop
    // creation, so both the ribbon and its trail must exist.
    RibbonTrail* ribbon = RibbonTrail::create("a.p", 10, 100);
    EXPECT_TRUE(m_log.contains("Assert failed: invalid filename for texture file"));
    ASSERT_NE(ribbon, nullptr) << "a missing texture draws white; the ribbon is still made";
    EXPECT_NE(ribbon->getTrail(), nullptr);
}

}  // namespace
