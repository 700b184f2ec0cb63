// The sprite batch's commands: copies of one model in draws of up to 56 with the outline first,
// what splits sprites into groups (opaque ones first), what it leaves to the sprites themselves,
// and how a sprite that draws itself keeps its place in the drawing order.
#include "effects/EffectSprite3D.h"
#include "effects/EffectSpriteBatch.h"
#include "effects/OutlineEffect3D.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/data/FileUtils.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderQueue.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One submitted command as the test reads it.
struct Submitted {
    std::string what;  // "lit NAME", "rim NAME" (meshes of copies), "model NAME", "custom"
    size_t indices = 0;
    bool blended = false;
    bool depthWrite = false;
    const hop::ProgramState* state = nullptr;
};

class EffectSpriteBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        hop::FileUtils::getInstance().setResourceRoot(HOP_RESOURCE_DIR);
        hop::FileUtils::getInstance().setSearchPaths({"shaders", "models"});
        m_root = hop::RefPtr<hop::Node>(hop::Node::create());
        m_batch = hop::RefPtr<EffectSpriteBatch>(EffectSpriteBatch::create());
        ASSERT_TRUE(m_root && m_batch);
    }
    void TearDown() override {
        m_root = hop::RefPtr<hop::Node>();
        m_batch = hop::RefPtr<EffectSpriteBatch>();
        hop::AutoreleasePool::getInstance().drain();
    }

    // An outlined sprite in view (the camera looks down -z from z = 30), handed to the batch.
    EffectSprite3D* add(const char* model, float x, float y, bool outlined = true) {
        EffectSprite3D* sprite = EffectSprite3D::create(model);
        if (!sprite) return nullptr;
        sprite->setPosition3D(hop::Vec3(x, y, 0.0f));
        if (outlined) sprite->addOutline(hop::Vec3(0.3f, 0.3f, 0.3f), 0.03f, 1);
        sprite->setBatch(m_batch.get());
        m_root->addChild(sprite);
        return sprite;
    }
    // The batch after the sprites, as a scene holds it.
    void addBatchLast() { m_root->addChild(m_batch.get(), 1); }

    std::vector<Submitted> drawPass() {
        m_queue.beginPass(glm::lookAt(glm::vec3(0, 0, 30), glm::vec3(0), glm::vec3(0, 1, 0)),
                          glm::perspective(glm::radians(60.0f), 0.5f, 1.0f, 500.0f), 1);
        m_root->visit(m_queue, 1, hop::Mat4(1.0f), 0);
        std::vector<Submitted> out;
        for (const hop::RenderQueue::Entry& entry : m_queue.getSortedEntries()) {
            Submitted s;
            if (entry.type == hop::CommandType::Custom) {
                s.what = "custom";
            } else if (entry.type == hop::CommandType::Mesh) {
                const hop::MeshCommand& c = m_queue.getMeshCommand(entry.index);
                const bool copies = c.getMesh()->hasAttribute(hop::VertexAttrib::Instance);
                const bool rim = c.getRenderState().cullFace == hop::CullFace::Front;
                s.what = std::string(copies ? (rim ? "rim " : "lit ") : "model ") + c.getMesh()->getName();
                s.indices = c.getIndexCount();
                s.blended = !c.getRenderState().blendFunc.isDisabled() && !rim;
                s.depthWrite = c.getRenderState().depthWrite;
                s.state = c.getProgramState();
                if (rim) s.blended = !c.getRenderState().depthWrite;
            }
            out.push_back(s);
        }
        return out;
    }

    hop::RefPtr<hop::Node> m_root;
    hop::RefPtr<EffectSpriteBatch> m_batch;
    hop::RenderQueue m_queue;
};

std::vector<std::string> kinds(const std::vector<Submitted>& commands) {
    std::vector<std::string> out;
    for (const Submitted& s : commands) out.push_back(s.what);
    return out;
}

TEST_F(EffectSpriteBatchTest, CopiesOfOneModelDrawFiftySixAtATimeOutlineFirst) {
    std::vector<EffectSprite3D*> sprites;
    for (int i = 0; i < 120; ++i) sprites.push_back(add("1x1x1.c3b", float(i % 12) - 6.0f, float(i / 12) - 5.0f));
    ASSERT_EQ(sprites.back()->getMeshCount(), 1u);
    sprites[57]->setColor(hop::Color3B(255, 0, 51));
    addBatchLast();
    const std::vector<Submitted> commands = drawPass();
    const std::string name = sprites[0]->getMesh(0)->getName();
    const std::string copies = name + " x56";
    EXPECT_EQ(kinds(commands), (std::vector<std::string>{"rim " + copies, "lit " + copies, "rim " + copies,
                                                          "lit " + copies, "rim " + copies, "lit " + copies}));
    const size_t perCopy = sprites[0]->getMesh(0)->getIndexCount();
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[1].indices, 56 * perCopy);
    EXPECT_EQ(commands[3].indices, 56 * perCopy);
    EXPECT_EQ(commands[5].indices, 8 * perCopy) << "the last draw takes only the copies left";
    EXPECT_NE(commands[1].state, commands[3].state) << "each draw keeps its own copies";

    // The second draw's copy 1 is sprite 57: its transform's rows, then its colour and opacity.
    const hop::UniformValue* placed = commands[3].state->getUniform("u_copies");
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->floats.size(), 56u * 16u);
    const hop::Mat4 m = sprites[57]->getNodeToWorldTransform();
    const float* copy = &placed->floats[16];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) EXPECT_FLOAT_EQ(copy[row * 4 + column], m[column][row]);
    EXPECT_FLOAT_EQ(copy[12], 1.0f);
    EXPECT_FLOAT_EQ(copy[13], 0.0f);
    EXPECT_FLOAT_EQ(copy[14], 0.2f);
    EXPECT_FLOAT_EQ(copy[15], 1.0f);
    // The outline draws with the same copies.
    const hop::UniformValue* rimmed = commands[2].state->getUniform("u_copies");
    ASSERT_NE(rimmed, nullptr);
    EXPECT_EQ(rimmed->floats, placed->floats);

    // The next pass takes its sprites afresh: the same draws, with the same states.
    const std::vector<Submitted> again = drawPass();
    ASSERT_EQ(again.size(), 6u);
    EXPECT_EQ(again[3].state, commands[3].state);
    EXPECT_EQ(m_batch->getPendingCopyCount(), 0u);
}

TEST_F(EffectSpriteBatchTest, GroupsSplitByModelLightsAndOpacityAndTranslucentOnesDrawLast) {
    EffectSprite3D* faded = add("1x1x1.c3b", 0, 0);
    faded->setOpacity(128);
    add("1x1x1.c3b", 1, 0);
    EffectSprite3D* other = add("3x3x3.c3b", 2, 0);
    add("1x1x1.c3b", 3, 0)->setLightMask(2);
    add("1x1x1.c3b", 4, 0, false);  // no outline
    add("1x1x1.c3b", 5, 0);         // joins the second sprite's group
    addBatchLast();
    const std::vector<Submitted> commands = drawPass();
    const std::string small = faded->getMesh(0)->getName() + " x56";
    const std::string big = other->getMesh(0)->getName() + " x56";
    ASSERT_NE(small, big);
    // Four opaque groups, in no particular order, each rim just before its lit draw; the faded
    // cube's group last.
    std::vector<std::string> drawn = kinds(commands);
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(drawn.begin() + 7, drawn.end()),
              (std::vector<std::string>{"rim " + small, "lit " + small}));
    std::vector<std::string> opaque(drawn.begin(), drawn.begin() + 7);
    for (size_t i = 0; i < opaque.size(); ++i) {
        if (opaque[i].rfind("rim ", 0) == 0) {
            EXPECT_EQ(opaque.at(i + 1), "lit " + opaque[i].substr(4)) << i;
        }
    }
    std::vector<std::string> expected = {"lit " + big, "lit " + small, "lit " + small, "lit " + small,
                                         "rim " + big, "rim " + small, "rim " + small};
    std::sort(opaque.begin(), opaque.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opaque, expected);
    size_t pairOfCubes = 0;
    const size_t perCopy = faded->getMesh(0)->getIndexCount();
    for (size_t i = 0; i < 7; ++i) pairOfCubes += commands[i].indices == 2 * perCopy ? 1 : 0;
    EXPECT_EQ(pairOfCubes, 2u) << "the two opaque, outlined, lit-by-1 cubes share a rim and a lit draw";
    for (size_t i = 0; i + 2 < commands.size(); ++i) EXPECT_FALSE(commands[i].blended) << i;
    EXPECT_TRUE(commands[7].blended) << "the faded cube's rim writes no depth";
    EXPECT_TRUE(commands[8].blended);
    EXPECT_FALSE(commands[8].depthWrite);
}

TEST_F(EffectSpriteBatchTest, WhatTheBatchCannotTakeDrawsItselfAndWhatShowsNothingIsDropped) {
    struct Case {
        const char* name;
        void (*prepare)(EffectSprite3D&);
        std::vector<std::string> drawn;  // "model" for the sprite's own mesh command
    };
    const std::vector<Case> cases = {
        {"a second outline", [](EffectSprite3D& s) { s.addOutline(hop::Vec3(1.0f), 0.05f, 2); },
         {"model", "custom", "custom"}},
        {"an outline before the model", [](EffectSprite3D& s) {
             s.eraseEffect(s.getEffect(0));
             s.addOutline(hop::Vec3(0.3f), 0.03f, -1);
         },
         {"custom", "model"}},
        {"a default effect", [](EffectSprite3D& s) { s.setEffect(OutlineEffect3D::create()); }, {"custom", "custom"}},
        {"a program state of its own",
         [](EffectSprite3D& s) {
             s.setProgramState(hop::ProgramState::create(
                 hop::ProgramCache::getInstance().getProgram(hop::builtinProgram::Model)));
         },
         {"model", "custom"}},
        {"no batch any more", [](EffectSprite3D& s) { s.setBatch(nullptr); }, {"model", "custom"}},
        {"fully transparent", [](EffectSprite3D& s) { s.setOpacity(0); }, {}},
        {"out of view", [](EffectSprite3D& s) { s.setPositionZ(1000.0f); }, {}},
    };
    addBatchLast();
    for (const Case& c : cases) {
        EffectSprite3D* sprite = add("1x1x1.c3b", 0, 0);
        ASSERT_NE(sprite, nullptr);
        c.prepare(*sprite);
        std::vector<std::string> drawn;
        for (const Submitted& s : drawPass()) drawn.push_back(s.what.substr(0, s.what.find(' ')));
        EXPECT_EQ(drawn, c.drawn) << c.name;
        sprite->removeFromParent();
    }
}

TEST_F(EffectSpriteBatchTest, SpritesThatDrawThemselvesKeepTheirPlaceInTheDrawingOrder) {
    add("1x1x1.c3b", 0, 0);
    EffectSprite3D* alone = add("3x3x3.c3b", 1, 0);
    alone->setBatch(m_batch.get(), false);
    alone->setOpacity(200);
    add("1x1x1.c3b", 2, 0);
    addBatchLast();
    EffectSprite3D* late = EffectSprite3D::create("1x1x1.c3b");
    ASSERT_NE(late, nullptr);
    late->setBatch(m_batch.get());
    m_root->addChild(late, 2);  // visited after the batch has drawn
    std::vector<std::string> drawn;
    for (const Submitted& s : drawPass()) drawn.push_back(s.what.substr(0, s.what.find(' ')));
    // What the batch held before the sprite drawing itself, the sprite, the rest at the batch's
    // draw, and a sprite too late for the batch by itself.
    EXPECT_EQ(drawn, (std::vector<std::string>{"rim", "lit", "model", "custom", "rim", "lit", "model"}));

    // Opaque, it joins the batch: drawing order among opaque models changes nothing.
    alone->setOpacity(255);
    drawn.clear();
    for (const Submitted& s : drawPass()) drawn.push_back(s.what.substr(0, s.what.find(' ')));
    EXPECT_EQ(drawn, (std::vector<std::string>{"rim", "lit", "rim", "lit", "model"}));
}

}  // namespace
