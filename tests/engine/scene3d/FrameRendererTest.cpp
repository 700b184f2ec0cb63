// Tests the frame drawer headless: camera passes and masks, pass order, lights and light masks.
#include "engine/scene3d/FrameRenderer.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Model.h"
#include "tests/support/ScratchFolder.h"
#include "tests/engine/scene3d/TestModelFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hop {
namespace {

// Records the camera flag of every pass that draws it.
class Probe : public Node {
public:
    // The probe keeps a bare pointer to a vector that lives in the test body, so frames may be
    // drawn only while that vector exists.
    static Probe* create(std::vector<std::string>* log, const std::string& name) {
        auto* probe = new Probe();
        probe->init();
        probe->m_log = log;
        probe->setName(name);
        probe->autorelease();
        return probe;
    }
    // Queues nothing; it appends name@flag, so the log's order is the order of the draws across
    // all passes.
    void draw(RenderQueue& queue, const Mat4&, uint32_t) override {
        m_log->push_back(getName() + "@" + std::to_string(queue.getCameraFlag()));
    }

private:
    std::vector<std::string>* m_log = nullptr;
};

class FrameRendererTest : public ::testing::Test {
protected:
    // The model file is written before anything else because addModel loads it. A failed assertion
    // here makes gtest skip the test body, while TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(test::writeBoxModel(m_dir + "box.glb"));
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene);
        Director::getInstance()->step(0);
    }
    // The director lets go of the scene before the pool is drained, so the autoreleased objects go
    // last.
    void TearDown() override {
        Director::getInstance()->end();
        AutoreleasePool::getInstance().drain();
    }
    // The node stays alive through the scene, so the returned pointer can be used for as long as
    // the model remains a child of m_scene.
    Model* addModel(uint16_t cameraMask, uint32_t lightMask) {
        Model* model = Model::create(m_dir + "box.glb");
        model->setCameraMask(cameraMask);
        model->setLightMask(lightMask);
        m_scene->addChild(model);
        return model;
    }
    // Must stay above m_dir: members are initialised in declaration order, and m_dir is built from
    // this folder's path.
    test::ScratchFolder m_scratch;
    const std::string m_dir{m_scratch.path() + "/"};  // the scratch folder, ending with '/'
    Scene* m_scene = nullptr;
    RenderQueue m_queue;
};

// The hud keeps the default mask and shows up under flag 1, a pass for which the test adds no
// camera. That pass comes last even though hud is the first child; within a pass the probes follow
// child order.
TEST_F(FrameRendererTest, EachCameraDrawsTheNodesOfItsMaskUserCamerasFirst) {
    std::vector<std::string> drawn;
    Probe* world = Probe::create(&drawn, "world");
    world->setCameraMask(2);
    Probe* hud = Probe::create(&drawn, "hud");
    Probe* both = Probe::create(&drawn, "both");
    both->setCameraMask(2 | 1);
    m_scene->addChild(hud);
    m_scene->addChild(world);
    m_scene->addChild(both);
    Camera* far = Camera::createPerspective(60, 0.5f, 1, 5000);
    // No probe carries this flag, so its pass leaves nothing in the log but still counts, which
    // makes three passes with flags 1 and 2.
    far->setCameraFlag(CAMERA_FLAG_USER2);
    far->setDepth(1);
    Camera* near = Camera::createPerspective(60, 0.5f, 1, 5000);
    near->setCameraFlag(CAMERA_FLAG_USER1);
    m_scene->addChild(far);
    m_scene->addChild(near);

    FrameStats stats = renderScene(*m_scene, m_queue, nullptr);
    std::vector<std::string> expected = {"world@2", "both@2", "hud@1", "both@1"};
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(stats.passes, 3);
}

// Two models match the camera with flag 2, one is drawn in the flag 1 pass and the hidden one is
// skipped: 2 + 1 + 0 = 3.
TEST_F(FrameRendererTest, HeadlessFramesCountTheDrawCallsTheyWouldIssue) {
    Camera* camera = Camera::createPerspective(60, 0.5f, 1, 5000);
    camera->setCameraFlag(2);
    m_scene->addChild(camera);
    addModel(2, 0xFFFFFFFFu);
    addModel(2, 0xFFFFFFFFu);
    addModel(1, 0xFFFFFFFFu);
    Model* hidden = addModel(2, 0xFFFFFFFFu);
    hidden->setVisible(false);
    FrameStats stats = renderScene(*m_scene, m_queue, nullptr);
    EXPECT_EQ(stats.meshCommands, 3);
    EXPECT_EQ(stats.drawCalls, 3);
    EXPECT_EQ(getLastFrameStats().drawCalls, 3);
}

// Reads what the model shader would be given for one model after a headless frame.
struct LightInputs {
    Vec3 ambient;
    Vec3 firstDirection;
    Vec3 firstColor;
};

// Call it after renderScene has drawn the model: the uniform pointers are read unchecked, so all
// three must exist. Only the first three floats are taken, which for the light arrays means the
// first directional light.
LightInputs lightInputsOf(const Model& model) {
    const ProgramState* state = model.getProgramState();
    LightInputs in;
    const UniformValue* ambient = state->getUniform("u_ambientColor");
    const UniformValue* direction = state->getUniform("u_dirLightDirection");
    const UniformValue* color = state->getUniform("u_dirLightColor");
    in.ambient = Vec3(ambient->floats[0], ambient->floats[1], ambient->floats[2]);
    in.firstDirection = Vec3(direction->floats[0], direction->floats[1], direction->floats[2]);
    in.firstColor = Vec3(color->floats[0], color->floats[1], color->floats[2]);
    return in;
}

TEST_F(FrameRendererTest, ModelsTakeOnlyTheLightsMatchingTheirMask) {
    Camera* camera = Camera::createPerspective(60, 0.5f, 1, 5000);
    camera->setCameraFlag(2);
    m_scene->addChild(camera);
    AmbientLight* ambient = AmbientLight::create(Color3B(150, 150, 150));
    // The ambient light keeps its default flag 1 and the sun gets 2, so a model's mask can pick
    // either one, both or neither.
    EXPECT_EQ(ambient->getLightFlag(), 1u);
    DirectionalLight* sun = DirectionalLight::create(Vec3(0, -1, 0), Color3B(255, 0, 0));
    sun->setLightFlag(2);
    m_scene->addChild(ambient);
    m_scene->addChild(sun);
    ASSERT_EQ(m_scene->getLights().size(), 2u);

    Model* everything = addModel(2, 0xFFFFFFFFu);  // the default mask
    // This extra model never joins the scene; it is made just to read the mask a new model starts
    // with.
    EXPECT_EQ(Model::create(m_dir + "box.glb")->getLightMask(), 0xFFFFFFFFu);
    Model* first = addModel(2, 1);
    Model* second = addModel(2, 2);
    Model* none = addModel(2, 4);
    renderScene(*m_scene, m_queue, nullptr);

    // Colour bytes reach the shader as 0 to 1, so 150 becomes about 0.588.
    const float a = 150 / 255.0f;
    struct Case {
        Model* model;
        Vec3 ambient, color;
    } cases[] = {
        {everything, Vec3(a), Vec3(1, 0, 0)},
        {first, Vec3(a), Vec3(0)},
        {second, Vec3(0), Vec3(1, 0, 0)},
        {none, Vec3(1), Vec3(0)},  // no light reaches it: drawn unlit
    };
    for (const Case& c : cases) {
        LightInputs in = lightInputsOf(*c.model);
        EXPECT_NEAR(glm::distance(in.ambient, c.ambient), 0.0f, 1e-5);
        EXPECT_NEAR(glm::distance(in.firstColor, c.color), 0.0f, 1e-5);
    }
    // Light directions reach the shader in view space (the camera has not turned: the same).
    EXPECT_NEAR(glm::distance(lightInputsOf(*second).firstDirection, Vec3(0, -1, 0)), 0.0f, 1e-5);

    // Leaving the scene unregisters; disabling stops lighting.
    sun->setEnabled(false);
    // The second model accepts only flag 2. With the sun disabled it has no light left, so its
    // ambient goes from 0 to full white, the same unlit result as mask 4.
    renderScene(*m_scene, m_queue, nullptr);
    EXPECT_NEAR(glm::distance(lightInputsOf(*second).ambient, Vec3(1)), 0.0f, 1e-5);
    sun->removeFromParent();
    EXPECT_EQ(m_scene->getLights().size(), 1u);
}

TEST_F(FrameRendererTest, LightDirectionsTurnWithTheirParents) {
    // The parent joins no scene, so this reference is what keeps it and the light alive.
    RefPtr<Node> sea(Node::create());
    sea->setRotation3D(Vec3(0, 90, 0));
    sea->setScale(8.0f);
    DirectionalLight* sun = DirectionalLight::create(Vec3(0, 0, -1), Color3B(158, 158, 158));
    sea->addChild(sun);
    // A quarter turn about y takes (0, 0, -1) to (-1, 0, 0). The parent's scale of 8 must not show
    // in the result, hence the check for length 1.
    Vec3 world = sun->getDirectionInWorld();
    EXPECT_NEAR(world.x, -1.0f, 1e-5);
    EXPECT_NEAR(world.z, 0.0f, 1e-5);
    EXPECT_NEAR(glm::length(world), 1.0f, 1e-5);
}

}  // namespace
}  // namespace hop
