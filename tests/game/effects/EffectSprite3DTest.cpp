// The effect sprite's submission order, its effect list and references, and the outline effect's
// shared uniforms.
#include "effects/EffectSprite3D.h"
#include "effects/OutlineEffect3D.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderQueue.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An effect that writes its name into a shared journal when its command runs.
class JournalEffect : public BaseEffect3D {
public:
    // The new effect is handed to the autorelease pool, so a test need not release it, but it
    // survives a drain only if a sprite or the test has retained it. With selfDraw set, the sprite
    // draws its model as well as this effect.
    static JournalEffect* create(std::vector<std::string>& journal, const std::string& name, bool selfDraw = false) {
        auto* effect = new JournalEffect(journal, name);
        effect->m_useSpriteSelfDraw = selfDraw;
        effect->autorelease();
        return effect;
    }
    void drawWithSprite3D(EffectSprite3D*, const hop::Mat4&) override { m_journal.push_back(m_name); }

private:
    JournalEffect(std::vector<std::string>& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    // Held by reference, so the journal has to outlive every use of the effect; the tests pass the
    // fixture's own m_journal.
    std::vector<std::string>& m_journal;
    std::string m_name;
};

class EffectSprite3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        hop::FileUtils::getInstance().setResourceRoot(HOP_RESOURCE_DIR);
        hop::FileUtils::getInstance().setSearchPaths({"shaders", "models"});
        m_log.clear();  // the test's lines from here on
        m_sprite = hop::RefPtr<EffectSprite3D>(EffectSprite3D::create("1x1x1.c3b"));
        ASSERT_TRUE(m_sprite);
    }
    // The sprite gives up its references first, then the drain drops the pool's. Doing both here
    // frees the effects while m_journal still exists; left to member destruction, the journal
    // would go before the sprite, which is declared above it.
    void TearDown() override {
        m_sprite = hop::RefPtr<EffectSprite3D>();
        hop::AutoreleasePool::getInstance().drain();
    }

    // Draws the sprite into a fresh queue; the journal gets the commands as the GL pass would run
    // them, with "model" for each mesh command.
    std::vector<std::string> drawOnce() {
        hop::RenderQueue queue;
        queue.beginPass(hop::Mat4(1.0f), hop::Mat4(1.0f), 1);
        m_journal.clear();
        m_sprite->draw(queue, hop::Mat4(1.0f), 0);
        // Reads the entries after sorting, so the tests check the order in which commands would
        // run, not merely the order of submission.
        for (const hop::RenderQueue::Entry& entry : queue.getSortedEntries()) {
            if (entry.type == hop::CommandType::Mesh) m_journal.push_back("model");
            // Running the command calls the effect's drawWithSprite3D, which adds its name to the
            // journal. Mesh commands are only noted, never run.
            if (entry.type == hop::CommandType::Custom) queue.getCustomCommand(entry.index).run();
        }
        return m_journal;
    }

    hop::RefPtr<EffectSprite3D> m_sprite;
    std::vector<std::string> m_journal;
    hop::test::LogCapture m_log;
};

using Journal = std::vector<std::string>;

TEST_F(EffectSprite3DTest, WithoutEffectsDrawsLikeThePlainModel) {
    hop::RefPtr<hop::Model> plain(hop::Model::create("1x1x1.c3b"));
    hop::RenderQueue queue;
    queue.beginPass(hop::Mat4(1.0f), hop::Mat4(1.0f), 1);
    plain->draw(queue, hop::Mat4(1.0f), 0);
    // The plain model's own command count sets the expected length, so the test does not assume
    // how many meshes the file holds.
    Journal expected(queue.getCommandCount(), "model");
    EXPECT_EQ(drawOnce(), expected);
    EXPECT_EQ(EffectSprite3D::create("missing-model.c3b"), nullptr);
}

TEST_F(EffectSprite3DTest, SubmitsNegativeOrdersThenTheModelThenPositiveOrders) {
    // Added out of order; order 0 is kept but never drawn.
    for (int order : {3, -1, 0, 1, -2})
        m_sprite->addEffect(JournalEffect::create(m_journal, std::to_string(order)), order);
    EXPECT_EQ(drawOnce(), (Journal{"-2", "-1", "model", "1", "3"}));
    ASSERT_EQ(m_sprite->getEffectCount(), 5);
    std::vector<std::string> sorted;
    for (int i = 0; i < m_sprite->getEffectCount(); ++i) {
        m_journal.clear();
        // Calls the effect directly, past the queue, so that the list's order can be read even for
        // order 0, which drawOnce never shows.
        m_sprite->getEffect(i)->drawWithSprite3D(m_sprite.get(), hop::Mat4(1.0f));
        sorted.push_back(m_journal.at(0));
    }
    EXPECT_EQ(sorted, (Journal{"-2", "-1", "0", "1", "3"}));
    // Five effects take indices 0 to 4, so 5 is the first one past the end and gives null.
    EXPECT_EQ(m_sprite->getEffect(5), nullptr);

    // With a default effect it takes the model's place between the two groups.
    m_sprite->setEffect(JournalEffect::create(m_journal, "default"));
    EXPECT_EQ(drawOnce(), (Journal{"-2", "-1", "default", "1", "3"}));
}

// The default effect is set last yet drawn in the middle, so its place does not depend on when it
// was set. The second setEffect replaces the first, and an effect asking for both comes just
// before the model.
TEST_F(EffectSprite3DTest, DefaultEffectReplacesTheModelUnlessItAsksForBoth) {
    m_sprite->addEffect(JournalEffect::create(m_journal, "-1"), -1);
    m_sprite->addEffect(JournalEffect::create(m_journal, "1"), 1);
    m_sprite->setEffect(JournalEffect::create(m_journal, "default"));
    EXPECT_EQ(drawOnce(), (Journal{"-1", "default", "1"}));
    m_sprite->setEffect(JournalEffect::create(m_journal, "both", true));
    EXPECT_EQ(drawOnce(), (Journal{"-1", "both", "model", "1"}));
}

TEST_F(EffectSprite3DTest, EffectListKeepsOneReferencePerEntry) {
    JournalEffect* twice = JournalEffect::create(m_journal, "twice");
    // Counts are compared with this starting value, so the checks measure only what the sprite
    // takes or gives back.
    const uint32_t base = twice->getReferenceCount();
    m_sprite->addEffect(nullptr, 1);
    EXPECT_EQ(m_sprite->getEffectCount(), 0);
    m_sprite->addEffect(twice, 1);
    // The same effect may be listed twice. Each entry holds its own reference, giving base + 2,
    // and each is drawn.
    m_sprite->addEffect(twice, 2);
    EXPECT_EQ(twice->getReferenceCount(), base + 2);
    EXPECT_EQ(drawOnce(), (Journal{"model", "twice", "twice"}));

    // Removes a single entry even though the effect is listed twice, and gives back only that
    // entry's reference.
    m_sprite->eraseEffect(twice);
    EXPECT_EQ(m_sprite->getEffectCount(), 1);
    EXPECT_EQ(twice->getReferenceCount(), base + 1);

    JournalEffect* stranger = JournalEffect::create(m_journal, "stranger");
    m_sprite->eraseEffect(stranger);
    EXPECT_TRUE(m_log.contains("eraseEffect : Cannot find the effect in EffectSprite3D"));
    EXPECT_EQ(m_sprite->getEffectCount(), 1);

    JournalEffect* main = JournalEffect::create(m_journal, "main");
    m_sprite->setEffect(main);
    const uint32_t held = main->getReferenceCount();
    m_sprite->setEffect(main);
    EXPECT_EQ(main->getReferenceCount(), held) << "setting the effect already set changes nothing";

    // The sprite's destructor gives back every reference it took.
    twice->retain();
    main->retain();
    // Trace for twice, with base 1 from create: one entry left makes 2, the test's retain 3, the
    // sprite's end takes it to 2 and the drain to 1. That last reference is the test's own, which
    // keeps the counts readable before the releases below.
    m_sprite = hop::RefPtr<EffectSprite3D>();
    hop::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(twice->getReferenceCount(), 1u);
    EXPECT_EQ(main->getReferenceCount(), 1u);
    twice->release();
    main->release();
}

TEST_F(EffectSprite3DTest, ShortModelNameIsReportedAndStillTried) {
    EXPECT_EQ(EffectSprite3D::create("a.b"), nullptr);
    EXPECT_TRUE(m_log.contains("Assert failed: improper name specified when creating Sprite3D"));
}

TEST_F(EffectSprite3DTest, OutlineColourAndWidthLiveInTheSharedProgramState) {
    // Drops any program an earlier test left in the cache, so the check after creation shows that
    // create itself put it there.
    hop::ProgramCache::getInstance().removeProgram("outline_program");
    OutlineEffect3D* grey = OutlineEffect3D::create();
    OutlineEffect3D* light = OutlineEffect3D::create();
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_NE(hop::ProgramCache::getInstance().getProgram("outline_program"), nullptr);
    EXPECT_EQ(grey->getGLProgramState(), light->getGLProgramState()) << "one state per program";
    EXPECT_TRUE(grey->isAttributesDirty()) << "the layout is bound on the first draw";

    grey->setOutlineColor(hop::Vec3(0.3f, 0.3f, 0.3f));
    grey->setOutlineWidth(0.03f);
    // Both effects share one state, so this overwrites the 0.3 set through grey, and reading
    // through grey below gives 0.4. The width was set only once and stays 0.03.
    light->setOutlineColor(hop::Vec3(0.4f, 0.4f, 0.4f));
    const hop::UniformValue* color = grey->getGLProgramState()->getUniform("u_outlineColor");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->floats, (std::vector<float>{0.4f, 0.4f, 0.4f})) << "the colour set last wins";
    const hop::UniformValue* width = grey->getGLProgramState()->getUniform("u_outlineWidth");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->floats, (std::vector<float>{0.03f}));

}

TEST_F(EffectSprite3DTest, OutlineWithMissingShadersIsNotCreated) {
    // A cached program could let create succeed without reading any shader file, so it has to go
    // before the folders are switched. The sprite was already loaded in SetUp, which also restores
    // the root and paths for the next test.
    hop::ProgramCache::getInstance().removeProgram("outline_program");
    hop::FileUtils::getInstance().setSearchPaths({"models"});
    hop::FileUtils::getInstance().setResourceRoot(std::string(HOP_BINARY_DIR) + "/no-such-folder");
    EXPECT_EQ(OutlineEffect3D::create(), nullptr);
    EXPECT_TRUE(m_log.contains("outLine.vert"));
}

}  // namespace
