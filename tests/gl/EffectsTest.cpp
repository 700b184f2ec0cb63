// Renders the effects offscreen and checks that pixels change where they should: a 2D particle
// system, a 3D explosion (which also cleans itself up), a ribbon trail behind a moving node, and a
// list view clipping an item that reaches past its edge.
#include "tests/gl/GLTestContext.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/data/FileUtils.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene2d/ParticleSystem.h"
#include "engine/scene3d/BillboardChain.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/FrameRenderer.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/ParticleSystem3D.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "tests/support/ScratchFolder.h"
#include "tests/engine/scene3d/TestModelFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace hop {
namespace {

// Each test gets its own offscreen context and a running scene whose perspective camera takes the
// nodes masked CAMERA_FLAG_USER1, while nodes left on the default mask go through the default
// camera. A test adds effects, advances the director by fixed frames, renders with drawFrame() and
// compares the brightness at chosen design points with an earlier frame. Points in the 3D world
// reach those design points through onScreen(). The director, file settings and texture cache are
// global, so TearDown puts them back before the context goes. The 270 × 540 frame has the same 1:2
// shape as the design area.
constexpr int kWidth = 270;
constexpr int kHeight = 540;
// With a fixed step the simulated time is known: 6 steps are 0.1 s, 24 are 0.4 s and 180 are 3 s.
constexpr float FRAME = 1.0f / 60.0f;
const Size kView(960, 1920);

/// A node drawing a ribbon trail, as the game's trail node does.
class TrailNode : public Node {
public:
    static TrailNode* create(BillboardChain* chain) {
        // The new node starts with one reference, which autorelease() hands to the pool; the scene
        // has to take its own through addChild() before the pool drains.
        auto* n = new TrailNode();
        n->init();
        n->m_chain = RefPtr<BillboardChain>(chain);
        n->autorelease();
        return n;
    }
    void update(float dt) override { m_chain->update(dt); }
    void draw(RenderQueue& queue, const Mat4& transform, uint32_t) override {
        // Additive blending can only brighten what lies underneath, which is the change the probes
        // look for.
        m_chain->render(queue, transform, BlendFunc{blend::SrcAlpha, blend::One});
    }
    BillboardChain* getChain() const { return m_chain.get(); }

private:
    // Holds a reference, so the chain lives as long as the node that updates and draws it.
    RefPtr<BillboardChain> m_chain;
};

// Returns red + green + blue, 0 to 765, or -1 where getPixel() has no pixel. Design y grows
// upwards while image rows run from the top, hence the flip: (240, 1500) is column int(67.5) = 67
// and row 540 - 1 - int(421.875) = 118.
int brightness(const Image& image, Vec2 designPoint) {
    int x = int(designPoint.x / kView.width * image.getWidth());
    int y = image.getHeight() - 1 - int(designPoint.y / kView.height * image.getHeight());
    const uint8_t* p = image.getPixel(x, y);
    return p ? p[0] + p[1] + p[2] : -1;
}

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The context comes first, since textures and programs made later need a current one.
        m_gl = std::make_unique<test::GLTestContext>(kWidth, kHeight);
        ASSERT_TRUE(m_gl->isReady()) << m_gl->getError();
        FileUtils& files = FileUtils::getInstance();
        // FileUtils is shared by the whole process, so the old root and paths are kept here before
        // they are replaced.
        m_savedRoot = files.getResourceRoot();
        m_savedPaths = files.getSearchPaths();
        files.setResourceRoot(HOP_RESOURCE_DIR);
        files.setSearchPaths({"Particle3D", "particles", "textures"});
        Director::getInstance()->setDesignSize(kView);
        Director::getInstance()->setVisibleRect(Rect(0, 0, kView.width, kView.height));
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene);
        Director::getInstance()->step(0);
        m_camera = Camera::createPerspective(60, kView.width / kView.height, 1, 1000);
        // Must match the mask given to the 3D nodes, or this camera would not draw them.
        m_camera->setCameraFlag(CAMERA_FLAG_USER1);
        m_camera->setPosition3D(Vec3(0, 0, 40));
        m_camera->lookAt(Vec3(0, 0, 0), Vec3(0, 1, 0));
        m_scene->addChild(m_camera);
    }
    // The users of GL objects go before the context: the director lets go of the scene, the pool
    // drops its pending references and the cache its textures. The context is released last
    // because deleting GL objects needs it.
    void TearDown() override {
        Director::getInstance()->end();
        AutoreleasePool::getInstance().drain();
        TextureCache::getInstance().removeAll();
        FileUtils::getInstance().setSearchPaths(m_savedPaths);
        FileUtils::getInstance().setResourceRoot(m_savedRoot);
        m_gl.reset();
    }

    Image drawFrame(const std::string& screenshot) {
        renderScene(*m_scene, m_queue, m_gl->getDevice());
        // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a function
        // returning an Image cannot do.
        EXPECT_EQ(m_gl->getDevice()->takeError(), 0u) << "GL error while drawing " << screenshot;
        Image frame = m_gl->capture();
        test::GLTestContext::save(frame, m_scratch.path(), screenshot);
        return frame;
    }
    Vec2 onScreen(const Vec3& world) { return Vec2(m_camera->project(world, kView)); }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->step(FRAME);
    }

    std::unique_ptr<test::GLTestContext> m_gl;
    // Has to stay above m_dir, which is initialised from its path; members are initialised in
    // declaration order.
    test::ScratchFolder m_scratch;
    const std::string m_dir{m_scratch.path() + "/"};  // the scratch folder, ending with '/'
    std::string m_savedRoot;
    std::vector<std::string> m_savedPaths;
    Scene* m_scene = nullptr;
    Camera* m_camera = nullptr;
    RenderQueue m_queue;
};

TEST_F(EffectsTest, ParticlesExplosionRibbonAndClippedListChangeTheirPixelsOnly) {
    // Taken while the camera is the only node the test fixture has added, as the baseline for both
    // later frames.
    const Image before = drawFrame("effects_before");

    // 2D: a steady fountain of big white dots at (240, 1500), drawn by the default camera.
    ValueMap dots;
    dots["maxParticles"] = Value(100);
    dots["particleLifespan"] = Value(1.0);
    dots["duration"] = Value(-1.0);
    // Equal start and finish sizes keep a dot 80 units wide, about 22 pixels, whatever its age.
    dots["startParticleSize"] = Value(80.0);
    dots["finishParticleSize"] = Value(80.0);
    dots["blendFuncSource"] = Value(770);
    dots["blendFuncDestination"] = Value(1);
    ParticleSystem* fountain = ParticleSystem::createWithValues(dots, "");
    ASSERT_NE(fountain, nullptr);
    fountain->setPosition(240, 1500);
    m_scene->addChild(fountain);

    // 3D: a ribbon behind a node that flies along y = -12 from x = -20 towards +x.
    BillboardChain* chain = BillboardChain::create("trail", "", 40, 1);
    ASSERT_NE(chain, nullptr);
    chain->setTrailLength(60);
    chain->setInitialWidth(0, 4);
    chain->setDepthTest(true);
    TrailNode* trail = TrailNode::create(chain);
    trail->setCameraMask(CAMERA_FLAG_USER1);
    trail->scheduleUpdate();
    m_scene->addChild(trail);
    Node* flyer = Node::create();
    flyer->setPosition3D(Vec3(-20, -12, 0));
    m_scene->addChild(flyer);
    ASSERT_TRUE(chain->addNode(flyer));
    // The move comes before the step, so each update sees a new position. After 24 moves the flyer
    // is at x = 4, and the 24 units flown fit within the trail length of 60.
    for (int i = 0; i < 24; ++i) {
        flyer->setPosition3D(flyer->getPosition3D() + Vec3(1, 0, 0));
        steps(1);
    }

    // 3D: the game's explosion at (0, 10, 0), a tenth of a second in.
    ParticleSystem3D* boom = ParticleSystem3D::create("explosionSystem.pu");
    ASSERT_NE(boom, nullptr);
    boom->setCameraMask(CAMERA_FLAG_USER1);
    boom->setPosition3D(Vec3(0, 10, 0));
    m_scene->addChild(boom);
    boom->start();
    // By now the fountain has run for 24 + 6 = 30 steps, half a second.
    steps(6);

    // A list view over (600..900, 200..400) whose one white item reaches to x = 1000.
    Image white;
    white.initFilled(8, 8, 255, 255, 255, 255);
    const std::string whitePath = m_dir + "white.png";
    ASSERT_TRUE(white.saveToFile(whitePath));
    ListView* list = ListView::create();
    list->setContentSize(Size(300, 200));
    list->setPosition(750, 300);
    ImageView* item = ImageView::create(whitePath);
    ASSERT_NE(item, nullptr);
    // The 8 × 8 image becomes 400 × 100 units, so from the list's left edge at 600 it runs 100
    // units past the right edge at 900.
    item->setScale(400.0f / 8, 100.0f / 8);
    list->pushBackCustomItem(item);
    m_scene->addChild(list);

    const Image after = drawFrame("effects_running");
    struct Probe {
        const char* what;
        Vec2 at;
        bool changes;
    };
    const Probe probes[] = {
        {"2D particles at their emitter", Vec2(240, 1500), true},
        {"explosion at its centre", onScreen(Vec3(0, 10, 0)), true},
        {"ribbon where the node went", onScreen(Vec3(-10, -12, 0)), true},
        {"ribbon near the node", onScreen(Vec3(2, -12, 0)), true},
        {"nothing ahead of the node", onScreen(Vec3(14, -12, 0)), false},
        {"nothing far from everything", Vec2(100, 300), false},
        {"list item inside the list", Vec2(800, 300), true},
        {"list item clipped past the list's edge", Vec2(950, 300), false},
    };
    // A changing probe must gain more than 60 of the 765 possible, so from black it needs at least
    // 61; a quiet one may differ by 6.
    for (const Probe& p : probes) {
        const int b = brightness(before, p.at), a = brightness(after, p.at);
        if (p.changes) {
            EXPECT_GT(a, b + 60) << p.what << " at (" << p.at.x << ", " << p.at.y << ")";
        } else {
            EXPECT_NEAR(a, b, 6) << p.what << " at (" << p.at.x << ", " << p.at.y << ")";
        }
    }

    // Three seconds on the explosion is over: it left the scene and its pixels are gone.
    RefPtr<ParticleSystem3D> watch(boom);
    fountain->removeFromParent();
    list->removeFromParent();
    // The flyer is untracked before the chain is cleared, so the 180 steps that follow have no
    // node to grow a new ribbon from.
    chain->removeNode(flyer);
    chain->clearChain();
    steps(180);
    EXPECT_EQ(boom->getParent(), nullptr);
    const Image done = drawFrame("effects_done");
    EXPECT_NEAR(brightness(done, onScreen(Vec3(0, 10, 0))), brightness(before, onScreen(Vec3(0, 10, 0))), 6);
}

TEST_F(EffectsTest, ExplosionShowsOverAModelDrawnAfterIt) {
    // A dark blue wall behind the explosion, added to the scene after it (so visited later).
    test::BoxModelSpec spec;
    // A slab 24 × 24 × 1. Placed at z = -8 its front face is at -7.5, behind the explosion at the
    // origin as seen from the camera at z = 40.
    spec.halfX = spec.halfY = 12.0f;
    spec.halfZ = 0.5f;
    spec.color[0] = 0.1f;
    spec.color[1] = 0.1f;
    spec.color[2] = 0.4f;
    const std::string path = m_dir + "wall.glb";
    ASSERT_TRUE(test::writeBoxModel(path, spec));
    ParticleSystem3D* boom = ParticleSystem3D::create("explosionSystem.pu");
    ASSERT_NE(boom, nullptr);
    boom->setCameraMask(CAMERA_FLAG_USER1);
    m_scene->addChild(boom);
    Model* wall = Model::create(path);
    ASSERT_NE(wall, nullptr);
    wall->setPosition3D(Vec3(0, 0, -8));
    wall->setCameraMask(CAMERA_FLAG_USER1);
    // The wall is opaque and visited later, so drawing strictly in visit order would paint it over
    // particles that left no depth value.
    m_scene->addChild(wall);
    const Vec2 centre = onScreen(Vec3(0, 0, 0));
    // Drawn before start(), so this is the bare wall. With no light in the scene that is about
    // (0.1 + 0.1 + 0.4) × 255 = 153, which puts the bar for the explosion near 303.
    const int wallOnly = brightness(drawFrame("effects_wall"), centre);
    boom->start();
    steps(6);
    const int withBoom = brightness(drawFrame("effects_wall_explosion"), centre);
    EXPECT_GT(withBoom, wallOnly + 150) << "the explosion must not vanish behind the wall drawn after it";
}

}  // namespace
}  // namespace hop
