// Sprites, colour layers and progress timers without GL: quad corners, texture coordinates of plain,
// rotated, trimmed and flipped frames, colours, the commands they queue, timer coverage.
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/ProgressTimer.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrameCache.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using hop::Quad;
using hop::Vec2;

// Opaque white pixels keep the picture neutral, so any tint or alpha a test reads from a corner
// comes from the node. Only the size matters here: texture coordinates are fractions of w and h.
hop::Texture2D* makeTexture(int w, int h) {
    hop::Image image;
    image.initFilled(w, h, 255, 255, 255, 255);
    return hop::Texture2D::createWithImage(image);
}

// Drops z, so a corner can be compared with the flat Vec2 a test expects.
Vec2 pos(const hop::QuadVertex& v) { return Vec2(v.position.x, v.position.y); }

// The quads one node queues under an identity view.
std::vector<Quad> queuedQuads(hop::Node* node) {
    hop::RenderQueue queue;
    // With identity view, projection and node transform, the queued corners stay in the node's own
    // units.
    queue.beginPass(hop::Mat4(1.0f), hop::Mat4(1.0f), 1);
    node->draw(queue, hop::Mat4(1.0f), 0);
    std::vector<Quad> quads;
    hop::RenderQueue::Visitor visitor;
    // A batch holds runs, each a pointer and a length. They are copied into `quads` because the
    // queue is local and ends with this function.
    visitor.quads = [&](const hop::RenderQueue::QuadBatch& batch) {
        for (size_t r = 0; r < batch.runs.size(); ++r) {
            quads.insert(quads.end(), batch.runs[r], batch.runs[r] + batch.runLengths[r]);
        }
    };
    queue.visit(visitor);
    return quads;
}

class SpriteTest : public ::testing::Test {
protected:
    // The frame cache and the pool are singletons that outlive a test. The cache lets go of its
    // frames first, then the drain releases what the test created.
    void TearDown() override {
        hop::SpriteFrameCache::getInstance().clear();
        hop::AutoreleasePool::getInstance().drain();
    }
};

TEST_F(SpriteTest, TextureRectangleGivesCornersAndTexCoordsFromTheTop) {
    hop::Texture2D* texture = makeTexture(64, 32);
    // On the 64 × 32 texture u runs from 16/64 = 0.25 to 48/64 = 0.75, and v from 8/32 = 0.25 to
    // 24/32 = 0.75. Positions start at (0, 0) wherever the rectangle lies in the texture.
    hop::Sprite* sprite = hop::Sprite::createWithTexture(texture, hop::Rect(16, 8, 32, 16));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), hop::Size(32, 16));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const Quad& q = sprite->getQuad();
    EXPECT_EQ(pos(q.bottomLeft), Vec2(0, 0));
    EXPECT_EQ(pos(q.topRight), Vec2(32, 16));
    EXPECT_EQ(q.topLeft.texCoord, glm::vec2(0.25f, 0.25f)) << "v = 0 is the top row of the picture";
    EXPECT_EQ(q.bottomRight.texCoord, glm::vec2(0.75f, 0.75f));

    // Flips show in the texture coordinates: the left corners take the right edge's u. The second
    // flip adds to the first, so u stays 0.75 when v changes too.
    sprite->setFlippedX(true);
    EXPECT_EQ(sprite->getQuad().topLeft.texCoord, glm::vec2(0.75f, 0.25f));
    sprite->setFlippedY(true);
    EXPECT_EQ(sprite->getQuad().topLeft.texCoord, glm::vec2(0.75f, 0.75f));
}

TEST_F(SpriteTest, RotatedAndTrimmedFramesLandInTheirUntrimmedBox) {
    hop::Texture2D* texture = makeTexture(100, 100);
    // A 20 × 10 picture turned clockwise at (40, 0): it covers 10 × 20 texels there. Its untrimmed
    // size is 30 × 20 and the trimmed part sits 2 right and 3 up of the centre.
    hop::SpriteFrame* frame =
        hop::SpriteFrame::create(texture, hop::Rect(40, 0, 20, 10), true, Vec2(2, 3), hop::Size(30, 20));
    hop::Sprite* sprite = hop::Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), hop::Size(30, 20));
    const Quad& q = sprite->getQuad();
    // Centring 20 × 10 in 30 × 20 leaves a margin of 5 on each side. The offset (2, 3) then moves
    // the corners to (7, 8) and (27, 18).
    EXPECT_EQ(pos(q.bottomLeft), Vec2(5 + 2, 5 + 3));
    EXPECT_EQ(pos(q.topRight), Vec2(25 + 2, 15 + 3));
    // The picture's top-left corner is the region's top-right texel, its bottom-left the top-left.
    EXPECT_EQ(q.topLeft.texCoord, glm::vec2(0.5f, 0.0f));
    // The region spans x 40 to 50 and y 0 to 20 of 100 texels. Because of the turn, walking along
    // the picture's width changes v from 0 to 0.2, while its height changes u.
    EXPECT_EQ(q.bottomLeft.texCoord, glm::vec2(0.4f, 0.0f));
    EXPECT_EQ(q.topRight.texCoord, glm::vec2(0.5f, 0.2f));
    EXPECT_EQ(q.bottomRight.texCoord, glm::vec2(0.4f, 0.2f));
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
}

TEST_F(SpriteTest, MissingFramesAndTexturesGiveNullWithTheAssertion) {
    // Must exist before the first failing call, since that call's message is expected as the first
    // captured line.
    hop::test::LogCapture log;
    EXPECT_EQ(hop::Sprite::createWithSpriteFrameName("nowhere.png"), nullptr);
    EXPECT_EQ(hop::Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(hop::Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(hop::Sprite::create("no_such_picture.png"), nullptr);
    const std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Assert failed: Invalid spriteFrameName: nowhere.png");
    // Only the first message has a fixed place. The texture assertion may be any of the captured
    // lines, so the loop searches them all.
    bool textureAssert = false;
    for (const auto& line : lines) textureAssert |= line == "Assert failed: Invalid texture for sprite";
    EXPECT_TRUE(textureAssert);
}

TEST_F(SpriteTest, ASpriteOfAnUnloadedFrameKeepsDrawingItsTexture) {
    hop::Texture2D* texture = makeTexture(32, 32);
    // A second reference that keeps the texture alive while the caches and the pool are emptied
    // below.
    hop::RefPtr<hop::Texture2D> watch = texture;
    hop::SpriteFrameCache::getInstance().addFrame("kept.png", hop::SpriteFrame::create(texture, hop::Rect(0, 0, 8, 8)));
    // Held by a RefPtr because the pool is drained in the middle of this test.
    hop::RefPtr<hop::Sprite> sprite = hop::Sprite::createWithSpriteFrameName("kept.png");
    ASSERT_TRUE(sprite);
    hop::SpriteFrameCache::getInstance().clear();
    hop::TextureCache::getInstance().removeAll();
    hop::AutoreleasePool::getInstance().drain();
    // Drops the test's own reference last. From here the texture lives only through what the
    // sprite holds.
    watch = hop::RefPtr<hop::Texture2D>();
    ASSERT_NE(sprite->getTexture(), nullptr);
    hop::RenderQueue queue;
    queue.beginPass(hop::Mat4(1.0f), hop::Mat4(1.0f), 1);
    sprite->draw(queue, hop::Mat4(1.0f), 0);
    ASSERT_EQ(queue.getCommandCount(), 1u);
    EXPECT_EQ(queue.getQuadCommand(0).getTexture(), sprite->getTexture());
    // Reads the texture itself; the pointer comparison above would also pass for two equal
    // pointers to a destroyed one.
    EXPECT_EQ(sprite->getTexture()->getWidth(), 32);
}

TEST_F(SpriteTest, DisplayedColourAndOpacityArePremultipliedIntoTheCorners) {
    hop::Sprite* sprite = hop::Sprite::createWithTexture(makeTexture(4, 4));
    sprite->setColor(hop::Color3B(255, 128, 0));
    sprite->setOpacity(128);
    // Each channel is scaled by 128/255: 255 gives 128, 128 gives 64.25 and is stored as 64, and
    // alpha itself stays 128.
    EXPECT_EQ(sprite->getQuad().topRight.color, glm::u8vec4(128, 64, 0, 128));

    hop::LayerColor* layer = hop::LayerColor::create(hop::Color4B(0, 0, 255, 51), 100, 50);
    EXPECT_EQ(layer->getContentSize(), hop::Size(100, 50));
    // The layer follows the same rule: blue 255 × 51/255 = 51.
    EXPECT_EQ(layer->getQuad().bottomLeft.color, glm::u8vec4(0, 0, 51, 51));
    EXPECT_EQ(pos(layer->getQuad().topRight), Vec2(100, 50));
    std::vector<Quad> quads = queuedQuads(layer);
    ASSERT_EQ(quads.size(), 1u);
    layer->setOpacity(0);
    EXPECT_TRUE(queuedQuads(layer).empty()) << "a fully transparent layer queues nothing";
}

// The area the timer's triangles cover.
float coveredArea(hop::ProgressTimer* timer) {
    // Each triangle is stored in a Quad, of which three corners are read. Half the absolute cross
    // product gives its area whichever way it winds. Overlapping triangles would count twice and
    // so show up as too much area.
    float area = 0.0f;
    for (const Quad& q : timer->getQuads()) {
        Vec2 a = pos(q.bottomLeft), b = pos(q.bottomRight), c = pos(q.topLeft);
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

TEST_F(SpriteTest, RadialTimerCoversItsPercentageOfTheSpriteClockwiseOrReversed) {
    hop::Sprite* sprite = hop::Sprite::createWithTexture(makeTexture(40, 20));
    hop::ProgressTimer* timer = hop::ProgressTimer::create(sprite);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getType(), hop::ProgressTimer::Type::Radial);
    EXPECT_EQ(timer->getContentSize(), hop::Size(40, 20));
    // `given` goes into the setter and `shown` is what the getter must return: percentages are
    // clamped to 0..100, so -5 reads back as 0 and 250 as 100.
    struct Case {
        float given;
        float shown;
        float area;  // of 800; the sweep is by angle (45° covers 50 here, not 100)
    };
    // At 12.5 % the hand has turned 45° from the top. From the centre (20, 10) it meets the top
    // edge at (30, 20), giving a triangle of 10 × 10 / 2 = 50. At 25 % a full 20 × 10 quarter is
    // covered.
    const Case cases[] = {{-5, 0, 0}, {0, 0, 0}, {12.5f, 12.5f, 50}, {25, 25, 200}, {50, 50, 400},
                          {75, 75, 600}, {100, 100, 800}, {250, 100, 800}};
    // Reversing mirrors the sweep about the vertical centre line, so one table of areas serves
    // both directions.
    for (bool reverse : {false, true}) {
        timer->setReverseDirection(reverse);
        for (const Case& c : cases) {
            timer->setPercentage(c.given);
            EXPECT_FLOAT_EQ(timer->getPercentage(), c.shown);
            EXPECT_NEAR(coveredArea(timer), c.area, 0.01f) << c.given << (reverse ? " reversed" : "");
        }
    }
    // 25 %: clockwise the top-right quarter, reversed the top-left; every corner of it is there.
    timer->setPercentage(25);
    for (bool reverse : {false, true}) {
        timer->setReverseDirection(reverse);
        float sumX = 0.0f;
        for (const Quad& q : timer->getQuads()) sumX += q.bottomLeft.position.x + q.bottomRight.position.x + q.topLeft.position.x;
        // Three corners are summed per triangle. The centre and the top middle lie at x = 20, so
        // the other corners decide which side the mean falls on. With no triangles this is 0/0,
        // and neither comparison below would pass.
        float meanX = sumX / (3.0f * float(timer->getQuads().size()));
        if (reverse) {
            EXPECT_LT(meanX, 20.0f);
        } else {
            EXPECT_GT(meanX, 20.0f);
        }
    }
}

TEST_F(SpriteTest, BarTimerGrowsFromItsMidpointAlongTheRate) {
    hop::ProgressTimer* timer = hop::ProgressTimer::create(hop::Sprite::createWithTexture(makeTexture(40, 20)));
    timer->setType(hop::ProgressTimer::Type::Bar);
    // Midpoint x = 0 pins the bar to the left edge. The rate (1, 0) lets only the width follow the
    // percentage, so 25 % gives 40 × 0.25 = 10 wide at the full height of 20.
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(25);
    ASSERT_EQ(timer->getQuads().size(), 1u);
    const Quad& q = timer->getQuads()[0];
    EXPECT_EQ(pos(q.bottomLeft), Vec2(0, 0));
    EXPECT_EQ(pos(q.topRight), Vec2(10, 20));
    EXPECT_FLOAT_EQ(q.topRight.texCoord.x, 0.25f) << "the left quarter of the picture, not squeezed";
    EXPECT_EQ(hop::ProgressTimer::create(nullptr), nullptr);
}

}  // namespace
