// Tests the render queue: ordering by global z then submission, quad batching and its draw calls.
#include "engine/render/RenderQueue.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/ObjectPool.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"

#include "bench/AllocationCounter.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace hop {
namespace {

// Gives each test two textures, one shared program state, a unit quad and a queue of its own. The
// state is the same for all the quads it makes, so it does not split a batch; only what a test
// varies does.
class RenderQueueTest : public ::testing::Test {
public:
    void SetUp() override {
        Image white;
        white.initFilled(2, 2, 255, 255, 255, 255);
        // Both textures are made from the same white image, so they differ as objects and not in
        // their pixels. The alternating case below still needs separate draws for them.
        m_atlas = RefPtr<Texture2D>(Texture2D::createWithImage(white));
        m_other = RefPtr<Texture2D>(Texture2D::createWithImage(white));
        m_state = RefPtr<ProgramState>(
            ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite)));
        // Three corners are moved and bottomLeft stays at the origin, which makes a square of side
        // 1. The view space test at the end relies on these numbers.
        m_quad.bottomRight.position = Vec(1, 0);
        m_quad.topLeft.position = Vec(0, 1);
        m_quad.topRight.position = Vec(1, 1);
    }
    // This runs before the fixture is destroyed, so the RefPtr members still hold the textures and
    // the state while the pool is emptied.
    void TearDown() override { AutoreleasePool::getInstance().drain(); }
    static glm::vec3 Vec(float x, float y) { return glm::vec3(x, y, 0.0f); }

    // Each call refills m_storage, which the command is set up from. The queue takes its own copy
    // in addCommand, so add a command before asking for one with another count; the refill may
    // move the storage.
    QuadCommand quads(float z, Texture2D* texture, size_t count = 1, const RenderState& state = RenderState()) {
        m_storage.assign(count, m_quad);
        QuadCommand command;
        command.init(z, texture, m_state.get(), state, m_storage.data(), count, glm::mat4(1.0f));
        return command;
    }

    RefPtr<Texture2D> m_atlas, m_other;
    RefPtr<ProgramState> m_state;
    Quad m_quad;
    std::vector<Quad> m_storage;
    RenderQueue m_queue;
};

TEST_F(RenderQueueTest, SortsByGlobalZThenKeepsSubmissionOrder) {
    std::vector<std::string> ran;
    // The z values are out of order and repeat. Sorted, they give sky and sky2 at -1, then a, b
    // and c at 0, then mid at 1 and top at 2; names within one z must not swap.
    const struct {
        float z;
        const char* name;
    } submitted[] = {{0, "a"}, {-1, "sky"}, {0, "b"}, {2, "top"}, {-1, "sky2"}, {0, "c"}, {1, "mid"}};
    for (const auto& s : submitted) {
        CustomCommand command;
        command.init(s.z);
        std::string name = s.name;
        // The name is captured by value because the callback runs in visit, after this turn of the
        // loop has ended.
        command.setCallback([&ran, name]() { ran.push_back(name); });
        m_queue.addCommand(command);
    }
    RenderQueue::Visitor visitor;
    // The queue hands each command to the visitor and does not run it by itself, so a visitor that
    // left out the call would record nothing.
    visitor.custom = [](const CustomCommand& command) { command.getCallback()(); };
    m_queue.visit(visitor);
    std::vector<std::string> expected = {"sky", "sky2", "a", "b", "c", "mid", "top"};
    EXPECT_EQ(ran, expected);
}

TEST_F(RenderQueueTest, DrawFunctionsRunWithTheirTargetArgumentAndTransformInSubmissionOrder) {
    // Many commands of a few z values: ties keep submission order however the sort goes.
    struct Ran {
        int target, argument;
        float x;
    };
    std::vector<Ran> ran;
    // The commands keep pointers to these elements until the visit, so the vector gets its full
    // size first and is not resized afterwards.
    std::vector<int> ids(300);
    for (int i = 0; i < 300; ++i) ids[size_t(i)] = i;
    // The function captures nothing; what it needs comes in through the two pointers and the
    // transform. Column 3 of a glm matrix holds the translation, so transform[3][0] is the x
    // offset.
    auto draw = [](void* target, void* argument, const glm::mat4& transform) {
        auto* log = static_cast<std::vector<Ran>*>(argument);
        log->push_back(Ran{*static_cast<int*>(target), int(log->size()), transform[3][0]});
    };
    for (int i = 0; i < 300; ++i) {
        CustomCommand command;
        command.init(float(i % 3));
        // Set first and then replaced by the draw function: whichever is set last wins. If the
        // callback survived, the test would fail on the spot.
        command.setCallback([] { ADD_FAILURE() << "a replaced callback ran"; });
        command.setDrawFunction(draw, &ids[size_t(i)], &ran,
                                glm::translate(glm::mat4(1.0f), glm::vec3(float(i), 0.0f, 0.0f)));
        m_queue.addCommand(command);
    }
    RenderQueue::Visitor visitor;
    visitor.custom = [](const CustomCommand& command) { command.run(); };
    m_queue.visit(visitor);
    ASSERT_EQ(ran.size(), 300u);
    for (size_t k = 0; k < ran.size(); ++k) {
        // z 0 first (0, 3, 6, ...), then z 1 (1, 4, ...), then z 2.
        const int expected = int(k % 100) * 3 + int(k / 100);
        // For k = 205 the expected target is 5 * 3 + 2 = 17: command 17 has z 2 and is the sixth
        // of that group, after 2, 5, 8, 11 and 14.
        EXPECT_EQ(ran[k].target, expected) << k;
        // The x offset was made from the same number as the target, so a match shows that sorting
        // kept each transform with its own command.
        EXPECT_FLOAT_EQ(ran[k].x, float(expected)) << k;
    }
    // A callback set afterwards replaces the draw function.
    CustomCommand command;
    command.setDrawFunction(draw, &ids[0], &ran, glm::mat4(1.0f));
    bool called = false;
    command.setCallback([&called] { called = true; });
    command.run();
    EXPECT_TRUE(called);
    // The count is still 300, so the draw function did not run beside the callback that replaced
    // it.
    EXPECT_EQ(ran.size(), 300u);
}

TEST_F(RenderQueueTest, ConsecutiveQuadsOfOneTextureShareADrawCall) {
    RenderState blended;
    blended.blendFunc = BlendFunc::AlphaPremultiplied;
    struct Case {
        const char* what;
        std::function<void(RenderQueueTest&)> submit;
        int drawCalls;
    } cases[] = {
        {"1000 sprites of one atlas",
         [](RenderQueueTest& t) {
             for (int i = 0; i < 1000; ++i) t.m_queue.addCommand(t.quads(0, t.m_atlas.get()));
         },
         1},
        {"two textures alternating",
         [](RenderQueueTest& t) {
             // All ten have the same z, so submission order stands and no two neighbours share a
             // texture. The queue does not reorder by texture to save draws.
             for (int i = 0; i < 10; ++i) t.m_queue.addCommand(t.quads(0, i % 2 ? t.m_atlas.get() : t.m_other.get()));
         },
         10},
        {"z-order regroups by texture",
         [](RenderQueueTest& t) {
             // Even turns go to z 0 with one texture and odd turns to z 1 with the other. Sorting
             // by z leaves two runs of five quads, so two draws are enough.
             for (int i = 0; i < 10; ++i)
                 t.m_queue.addCommand(t.quads(i % 2 ? 1.0f : 0.0f, i % 2 ? t.m_atlas.get() : t.m_other.get()));
         },
         2},
        {"a custom command splits a batch",
         [](RenderQueueTest& t) {
             t.m_queue.addCommand(t.quads(0, t.m_atlas.get()));
             // The custom command has to run between the two quads, so they cannot be joined
             // although their texture and state match. It is not counted as a draw call itself.
             t.m_queue.addCommand(CustomCommand());
             t.m_queue.addCommand(t.quads(0, t.m_atlas.get()));
         },
         2},
        {"another blend splits a batch",
         [blended](RenderQueueTest& t) {
             t.m_queue.addCommand(t.quads(0, t.m_atlas.get()));
             t.m_queue.addCommand(t.quads(0, t.m_atlas.get(), 1, blended));
         },
         2},
        {"more quads than 16-bit indices reach",
         [](RenderQueueTest& t) { t.m_queue.addCommand(t.quads(0, t.m_atlas.get(), RenderQueue::kMaxQuadsPerDraw + 1)); },
         2},
        {"an empty command is dropped",
         [](RenderQueueTest& t) { t.m_queue.addCommand(t.quads(0, t.m_atlas.get(), 0)); },
         0},
    };
    for (const Case& c : cases) {
        // Beginning a pass empties the queue; without it the commands of the earlier cases would
        // be counted again. The count is read without visiting the queue.
        m_queue.beginPass(glm::mat4(1.0f), glm::mat4(1.0f), 1);
        c.submit(*this);
        EXPECT_EQ(m_queue.countDrawCalls(), c.drawCalls) << c.what;
    }
}

// A frame busier than any before it (an explosion's sparks, another line of text) is queued,
// sorted and batched by a new queue without growing its storage.
TEST_F(RenderQueueTest, ANewQueueTakesABusyFrameWithoutAllocating) {
    std::vector<QuadCommand> sprites;
    // Sixty commands of 30 quads make 1,800. Every call asks for the same count of the same quad,
    // so refilling m_storage leaves it as the earlier commands expect it.
    for (int i = 0; i < 60; ++i) sprites.push_back(quads(float(i % 3), i % 2 ? m_atlas.get() : m_other.get(), 30));
    MeshCommand mesh;
    int drawn = 0;
    RenderQueue::Visitor visitor;
    visitor.mesh = [&drawn](const MeshCommand&) { ++drawn; };
    visitor.custom = [&drawn](const CustomCommand&) { ++drawn; };
    visitor.quads = [&drawn](const RenderQueue::QuadBatch&) { ++drawn; };
    // Memory can come from the heap or from the object pool, so the two counts are added; watching
    // only one would miss growth in the other.
    const auto allocations = [] {
        return hop::bench::heapAllocations() + ObjectPool::getInstance().getAllocationCount();
    };
    // The queue is built before the first reading, so storage it sets aside in its constructor
    // does not count, only growth while it takes the frame. The sprites and visitor functions are
    // ready by then for the same reason.
    RenderQueue queue;
    const unsigned long long before = allocations();
    queue.beginPass(glm::mat4(1.0f), glm::mat4(1.0f), 1);
    for (int i = 0; i < 200; ++i) queue.addCommand(mesh);
    for (int i = 0; i < 100; ++i) queue.addCommand(CustomCommand());
    for (const QuadCommand& sprite : sprites) queue.addCommand(sprite);  // 1,800 quads
    queue.visit(visitor);
    EXPECT_EQ(allocations() - before, 0u);
    // The 200 meshes and 100 custom commands make exactly 300 calls, so a higher number proves
    // that quad batches were visited too.
    EXPECT_GT(drawn, 300);
}

TEST_F(RenderQueueTest, QuadsAreCopiedIntoViewSpaceWhenAdded) {
    // The view has to be set by beginPass before the command is added, since the quads are
    // transformed on their way into the queue.
    glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(-100, 0, 0));
    m_queue.beginPass(view, glm::mat4(1.0f), 1);
    std::vector<Quad> source(1, m_quad);
    QuadCommand command;
    command.init(0, m_atlas.get(), m_state.get(), RenderState(), source.data(), 1,
                 glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0)));
    m_queue.addCommand(command);
    source[0].topRight.position = glm::vec3(500);  // the queue kept its own copy
    size_t batches = 0;
    RenderQueue::Visitor visitor;
    visitor.quads = [&](const RenderQueue::QuadBatch& batch) {
        // The assertion below leaves only this function, not the test. Counting the calls also
        // catches a visit that never gets here, in which case none of the checks would run.
        ++batches;
        ASSERT_EQ(batch.quadCount, 1u);
        const Quad& quad = batch.runs[0][0];
        // The x is 0 + 10 from the model transform - 100 from the view = -90, and the y is 20. The
        // top right corner lies one further in both directions. Its source was set to 500 after
        // adding, which must not show here.
        EXPECT_EQ(quad.bottomLeft.position, glm::vec3(-90, 20, 0));
        EXPECT_EQ(quad.topRight.position, glm::vec3(-89, 21, 0));
        EXPECT_EQ(batch.command->getTexture(), m_atlas.get());
    };
    m_queue.visit(visitor);
    EXPECT_EQ(batches, 1u);
}

}  // namespace
}  // namespace hop
