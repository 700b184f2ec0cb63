// Renders 3D frames offscreen and checks their pixels: lit models through a perspective camera over
// a sky box, camera masks, light flags, custom draws of a model's first mesh, and batched quads.
#include "tests/gl/GLTestContext.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/FrameRenderer.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/SkyBox.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/engine/scene3d/TestModelFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace hop {
namespace {

// Builds small 3D scenes, renders them offscreen and compares pixels with colours worked out from
// the materials and lights. The helpers write solid-colour images and box models into a scratch
// folder, and place models and a perspective camera in the scene. A camera draws the nodes whose
// mask contains its flag: the one from addCamera() takes mask 2, the default camera mask 1. World
// points become design points through screenPointOf(), and pixelNear() turns those into pixels.
// Models, textures and the scene hold GL objects or cached data, so TearDown releases them before
// the context.
constexpr int kWidth = 270;
constexpr int kHeight = 540;
const Size kView(960, 1920);  // the design size the default camera covers

struct Rgb {
    int r, g, b;
};

::testing::AssertionResult pixelNear(const Image& image, Vec2 designPoint, Rgb expected, int tolerance) {
    // Maps design units, with y upwards, to image pixels with rows from the top: (40, 1880) is
    // column int(11.25) = 11 and row 539 - int(528.75) = 11. Each colour channel must be within
    // the tolerance; alpha is ignored.
    int x = int(designPoint.x / kView.width * image.getWidth());
    int y = image.getHeight() - 1 - int(designPoint.y / kView.height * image.getHeight());
    const uint8_t* p = image.getPixel(x, y);
    // A point outside the frame counts as a mismatch, so an EXPECT_FALSE on this function needs
    // its own check that the point is on screen.
    if (!p) return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") outside the frame";
    if (std::abs(p[0] - expected.r) <= tolerance && std::abs(p[1] - expected.g) <= tolerance &&
        std::abs(p[2] - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is (" << int(p[0]) << "," << int(p[1])
                                         << "," << int(p[2]) << "), expected (" << expected.r << "," << expected.g
                                         << "," << expected.b << ") ±" << tolerance;
}

class Scene3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_gl = std::make_unique<test::GLTestContext>(kWidth, kHeight);
        ASSERT_TRUE(m_gl->isReady()) << m_gl->getError();
        ModelCache::getInstance().removeAll();
        Director::getInstance()->setDesignSize(kView);
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene);
        Director::getInstance()->step(0);
    }
    // The scene, the pending references and the caches go first, the context last, because
    // deleting GL objects needs it.
    void TearDown() override {
        Director::getInstance()->end();
        AutoreleasePool::getInstance().drain();
        ModelCache::getInstance().removeAll();
        TextureCache::getInstance().removeAll();
        m_gl.reset();
    }

    // Returns the path of a 16 × 16 opaque image of one colour, so a probe reads the same value
    // wherever on the texture it lands.
    std::string writeImage(const std::string& name, Rgb colour) {
        Image image;
        image.initFilled(16, 16, uint8_t(colour.r), uint8_t(colour.g), uint8_t(colour.b), 255);
        std::string path = m_dir + name;
        image.saveToFile(path);
        return path;
    }

    // The file is written only the first time a name is used in a test. A later call with the same
    // name loads that file and ignores its spec, so a different box needs a different name.
    // Position and mask belong to the single model. Returns null when the model cannot be loaded,
    // which callers check.
    Model* addBox(const std::string& name, const test::BoxModelSpec& spec, const Vec3& position, uint16_t cameraMask) {
        std::string path = m_dir + name + ".glb";
        if (!std::filesystem::exists(path)) test::writeBoxModel(path, spec);
        Model* model = Model::create(path);
        if (!model) return nullptr;
        model->setPosition3D(position);
        model->setCameraMask(cameraMask);
        m_scene->addChild(model);
        return model;
    }

    // The flag makes this camera draw the nodes of mask 2. The far plane of 5000 leaves room for a
    // sky box scaled to 1000.
    Camera* addCamera(const Vec3& position, const Vec3& target) {
        Camera* camera = Camera::createPerspective(60, kView.width / kView.height, 1, 5000);
        camera->setCameraFlag(CAMERA_FLAG_USER1);
        camera->setPosition3D(position);
        camera->lookAt(target, Vec3(0, 1, 0));
        m_scene->addChild(camera);
        return camera;
    }

    // Using the same screenshot name again writes to the same path, so the file shows the last
    // frame drawn under that name. The GL error is checked after each frame, so a failure names
    // the drawing that caused it.
    Image drawFrame(const std::string& screenshot) {
        renderScene(*m_scene, m_queue, m_gl->getDevice());
        EXPECT_EQ(m_gl->getDevice()->takeError(), 0u) << "GL error while drawing " << screenshot;
        Image frame = m_gl->capture();
        test::GLTestContext::save(frame, m_scratch.path(), screenshot);
        return frame;
    }

    // Gives design units, as pixelNear() and getRayThroughScreenPoint() expect when used with
    // kView.
    Vec2 screenPointOf(const Camera& camera, const Vec3& world) { return Vec2(camera.project(world, kView)); }

    std::unique_ptr<test::GLTestContext> m_gl;
    // Has to stay above m_dir, which is initialised from its path.
    test::ScratchFolder m_scratch;
    const std::string m_dir{m_scratch.path() + "/"};  // the scratch folder, ending with '/'
    Scene* m_scene = nullptr;
    RenderQueue m_queue;
};

TEST_F(Scene3DTest, LitModelThroughAPerspectiveCameraOverASkyBox) {
    const Rgb sky{40, 80, 200};
    SkyBox* skyBox = SkyBox::create(writeImage("sky.png", sky));
    ASSERT_NE(skyBox, nullptr);
    skyBox->setScale(1000);
    skyBox->setCameraMask(2);
    m_scene->addChild(skyBox);

    test::BoxModelSpec white;
    // The three boxes share one file and differ in position and mask, so their masks alone decide
    // which of them the perspective camera shows.
    Model* lit = addBox("white", white, Vec3(0, 0, 0), 2);
    Model* hudOnly = addBox("white", white, Vec3(0, 3.5f, -2), 1);   // the default camera's
    Model* nobodys = addBox("white", white, Vec3(0, -3.5f, 0), 4);    // no camera has flag 4
    ASSERT_TRUE(lit && hudOnly && nobodys);
    // The lights face the front of the box; its top only gets the ambient part.
    AmbientLight* ambient = AmbientLight::create(Color3B(76, 76, 76));
    // The light travels along -z, straight at the front face, which gets all of it: 76 + 153 =
    // 229. The top face's normal is at right angles to the light, so it gets nothing from it and
    // stays at 76.
    DirectionalLight* sun = DirectionalLight::create(Vec3(0, 0, -1), Color3B(153, 153, 153));
    m_scene->addChild(ambient);
    m_scene->addChild(sun);
    // Raised to y = 4 so that the top face is in view as well as the front.
    Camera* camera = addCamera(Vec3(0, 4, 12), Vec3(0, 0, 0));

    Image frame = drawFrame("scene3d_lit_model_sky");

    Vec2 front = screenPointOf(*camera, Vec3(0, -0.2f, 1));
    Vec2 top = screenPointOf(*camera, Vec3(0, 1, 0.2f));
    EXPECT_TRUE(pixelNear(frame, front, {229, 229, 229}, 8)) << "front face: ambient + directional";
    EXPECT_TRUE(pixelNear(frame, top, {76, 76, 76}, 8)) << "top face: ambient only";
    EXPECT_TRUE(pixelNear(frame, Vec2(40, 1880), sky, 4)) << "sky in the corner";
    EXPECT_TRUE(pixelNear(frame, Vec2(900, 60), sky, 4)) << "sky in the other corner";
    // The box sits at z = -2, so this is the middle of where its front face would be.
    EXPECT_TRUE(pixelNear(frame, screenPointOf(*camera, Vec3(0, 3.5f, -1)), sky, 4)) << "mask 1 box drawn in 3D";
    EXPECT_TRUE(pixelNear(frame, screenPointOf(*camera, Vec3(0, -3.5f, 1)), sky, 4)) << "mask 4 box drawn";

    // Picking: the ray through the box's screen point hits its world box, and the pixel there is the box.
    Ray ray = camera->getRayThroughScreenPoint(front, kView);
    EXPECT_TRUE(ray.intersects(lit->getWorldBoundingBox()));
    // The undrawn box still has a world box to test against; the ray misses it because it lies
    // lower, not because of its mask.
    EXPECT_FALSE(ray.intersects(nobodys->getWorldBoundingBox()));

    // Moving the camera keeps the sky where it was: it ignores the camera's position.
    camera->setPosition3D(Vec3(0, 4, 400));
    Image moved = drawFrame("scene3d_sky_after_move");
    EXPECT_TRUE(pixelNear(moved, Vec2(480, 960), sky, 4));
    EXPECT_TRUE(pixelNear(moved, Vec2(40, 1880), sky, 4));
}

TEST_F(Scene3DTest, SkyFacesFollowTheCubeDirectionsAndStayBehindModels) {
    // In the order +x, -x, +y, -y, +z, -z, the same order in which SkyBox::create() takes the
    // images below.
    const Rgb faces[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    SkyBox* skyBox = SkyBox::create(writeImage("px.png", faces[0]), writeImage("nx.png", faces[1]),
                                    writeImage("py.png", faces[2]), writeImage("ny.png", faces[3]),
                                    writeImage("pz.png", faces[4]), writeImage("nz.png", faces[5]));
    ASSERT_NE(skyBox, nullptr);
    skyBox->setCameraMask(2);
    test::BoxModelSpec grey;
    // With no light in the scene the box shows its plain colour: 0.5 × 255 is about 128.
    grey.color[0] = grey.color[1] = grey.color[2] = 0.5f;
    // The model is added before the sky: the sky still lies behind it.
    ASSERT_NE(addBox("grey", grey, Vec3(0, 0, -10), 2), nullptr);
    m_scene->addChild(skyBox);
    Camera* camera = addCamera(Vec3(0, 0, 0), Vec3(0, 0, -1));
    Image ahead = drawFrame("scene3d_sky_faces_ahead");
    EXPECT_TRUE(pixelNear(ahead, Vec2(480, 960), {128, 128, 128}, 3)) << "the model in front of the sky";
    // The point is 740 units above the middle of the screen, well clear of the box but still
    // within the -z face.
    EXPECT_TRUE(pixelNear(ahead, Vec2(480, 1700), faces[5], 3)) << "looking down −z shows the −z face";
    // The camera stands at the origin, so turning to +x also takes the box at z = -10 out of view.
    camera->lookAt(Vec3(1, 0, 0));
    EXPECT_TRUE(pixelNear(drawFrame("scene3d_sky_faces_right"), Vec2(480, 960), faces[0], 3));
    // The small z keeps the view direction from being exactly parallel to the y axis, where an
    // upright camera would have no defined sideways direction.
    camera->lookAt(Vec3(0, 1, 0.001f));
    EXPECT_TRUE(pixelNear(drawFrame("scene3d_sky_faces_up"), Vec2(480, 960), faces[2], 3));
}

// Side faces stand upright: the top of each image is up in the world.
TEST_F(Scene3DTest, SkyImagesStandUprightOnTheSideFaces) {
    Image halves;
    halves.initFilled(16, 16, 0, 255, 0, 255);
    // Rows run from the top, so these 8 are the upper half. Setting red to 255 and green to 0
    // turns them from green to red; blue and alpha keep their values.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &halves.getPixels()[size_t(y * 16 + x) * 4];
            p[0] = 255;
            p[1] = 0;
        }
    std::string path = m_dir + "halves.png";
    ASSERT_TRUE(halves.saveToFile(path));
    SkyBox* skyBox = SkyBox::create(path);
    ASSERT_NE(skyBox, nullptr);
    skyBox->setCameraMask(2);
    m_scene->addChild(skyBox);
    Camera* camera = addCamera(Vec3(0, 0, 0), Vec3(0, 0, -1));
    // The four side directions only. A face that was turned over would swap red and green, which
    // the two probes would catch.
    const Vec3 directions[] = {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0)};
    for (const Vec3& direction : directions) {
        camera->lookAt(direction);
        Image frame = drawFrame("scene3d_sky_upright");
        // The points lie 540 units above and 560 below the horizon at the screen's middle, each
        // well inside its half of the face.
        EXPECT_TRUE(pixelNear(frame, Vec2(480, 1500), {255, 0, 0}, 3)) << direction.x << "," << direction.z << ": top";
        EXPECT_TRUE(pixelNear(frame, Vec2(480, 400), {0, 255, 0}, 3)) << direction.x << "," << direction.z << ": bottom";
    }
}

TEST_F(Scene3DTest, ModelLitByALightOfAnotherFlagLooksUnlit) {
    test::BoxModelSpec red;
    // Clearing green and blue leaves a pure red box.
    red.color[1] = red.color[2] = 0.0f;
    Model* litModel = addBox("red", red, Vec3(-2, 0, 0), 2);
    Model* otherFlag = addBox("red", red, Vec3(2, 0, 0), 2);
    ASSERT_TRUE(litModel && otherFlag);
    // Masks belong to the single model, so two boxes from one file can answer to different lights.
    // Both lights carry flag 2, so no light matches the second box's mask of 1.
    litModel->setLightMask(2);
    otherFlag->setLightMask(1);
    AmbientLight* dim = AmbientLight::create(Color3B(100, 100, 100));
    dim->setLightFlag(2);
    DirectionalLight* green = DirectionalLight::create(Vec3(0, 0, -1), Color3B(0, 255, 0));
    green->setLightFlag(2);
    m_scene->addChild(dim);
    m_scene->addChild(green);
    Camera* camera = addCamera(Vec3(0, 0, 12), Vec3(0, 0, 0));
    Image frame = drawFrame("scene3d_light_flags");
    // Light is multiplied by the surface colour for each channel. Red is 100 × 1 from the ambient
    // light, and the green light adds 255 × 0 = 0, so the result is (100, 0, 0).
    EXPECT_TRUE(pixelNear(frame, screenPointOf(*camera, Vec3(-2, 0, 1)), {100, 0, 0}, 4)) << "lit by flag 2";
    // A model without a matching light keeps its full colour instead of turning black.
    EXPECT_TRUE(pixelNear(frame, screenPointOf(*camera, Vec3(2, 0, 1)), {255, 0, 0}, 3)) << "unlit";
}

TEST_F(Scene3DTest, TranslucentModelsBlendAndTintMultipliesVertexColourAndTexture) {
    const Rgb sky{0, 0, 255};
    SkyBox* skyBox = SkyBox::create(writeImage("blue.png", sky));
    ASSERT_NE(skyBox, nullptr);
    skyBox->setCameraMask(2);
    m_scene->addChild(skyBox);
    // The scene has no lights, so the expected colours come from tint, vertex colour, texture and
    // opacity alone.
    test::BoxModelSpec textured;
    textured.color[0] = 1.0f;
    textured.color[1] = 0.5f;
    textured.color[2] = 1.0f;
    textured.withTexture = true;
    textured.texel[0] = 255;
    textured.texel[1] = 255;
    textured.texel[2] = 0;
    Model* tinted = addBox("textured", textured, Vec3(-2, 0, 0), 2);
    Model* faded = addBox("textured", textured, Vec3(2, 0, 0), 2);
    ASSERT_TRUE(tinted && faded);
    // Tint and opacity belong to the single model: the faded box comes from the same file and must
    // not pick up this tint.
    tinted->setColor(Color3B(255, 255, 128));
    // 128 of 255 is almost exactly one half.
    faded->setOpacity(128);
    Camera* camera = addCamera(Vec3(0, 0, 12), Vec3(0, 0, 0));
    Image frame = drawFrame("scene3d_tint_and_opacity");
    // tint × vertex colour × texture: (1·1·1, 1·0.5·1, 0.5·1·0)
    EXPECT_TRUE(pixelNear(frame, screenPointOf(*camera, Vec3(-2, 0, 1)), {255, 128, 0}, 4));
    // Half over the blue sky: (255, 128, 0)·0.5 + (0, 0, 255)·0.5
    EXPECT_TRUE(pixelNear(frame, screenPointOf(*camera, Vec3(2, 0, 1)), {128, 64, 127}, 5));
}

// Draws a model's first mesh again from a custom command, pushed out along its normals with front
// faces culled: the rim effect the game's outlines use.
TEST_F(Scene3DTest, CustomCommandDrawsTheFirstMeshWithItsOwnProgramState) {
    test::BoxModelSpec white;
    Model* model = addBox("white", white, Vec3(0, 0, 0), 2);
    ASSERT_NE(model, nullptr);
    Camera* camera = addCamera(Vec3(0, 0, 12), Vec3(0, 0, 0));
    // Each vertex moves along its own normal before projection. With a width of 0.5, the box's
    // right side moves from x = 1 to x = 1.5.
    const char* vertex =
        "attribute vec4 a_position;\nattribute vec3 a_normal;\nuniform mat4 u_MVPMatrix;\n"
        "uniform float u_outlineWidth;\n"
        "void main() { gl_Position = u_MVPMatrix * vec4(a_position.xyz + a_normal * u_outlineWidth, 1.0); }\n";
    const char* fragment =
        "#ifdef GL_ES\nprecision mediump float;\n#endif\nuniform vec3 u_outlineColor;\nuniform vec4 u_color;\n"
        "void main() { gl_FragColor = vec4(u_outlineColor, u_color.a); }\n";
    ShaderProgram* program = ShaderProgram::createWithSources(vertex, fragment, "test_outline");
    // The program is registered under its name first, because the next line looks it up in the
    // cache by that name.
    ProgramCache::getInstance().addProgram(program, "test_outline");
    ProgramState* state = ProgramState::getShared(ProgramCache::getInstance().getProgram("test_outline"));
    state->setUniformVec3("u_outlineColor", Vec3(1, 0, 0));
    state->setUniformFloat("u_outlineWidth", 0.5f);
    state->setUniformVec4("u_color", Vec4(1));
    // Connects a_position and a_normal to the layout of this mesh's vertices, so the state fits
    // the mesh that the command draws.
    state->setVertexAttribsFromMesh(*model->getMesh());

    // A node that draws the model's first mesh after it, from a custom command.
    struct Rim : Node {
        // A plain pointer: the scene keeps the model alive, so it must stay in the scene while
        // this node is drawn.
        Model* target = nullptr;
        ProgramState* state = nullptr;
        int runs = 0;
        void draw(RenderQueue& queue, const Mat4&, uint32_t) override {
            CustomCommand command;
            command.init(getGlobalZOrder());
            // Taken during the visit and captured by value, since the callback runs when the queue
            // is executed, after draw() has returned.
            Mat4 transform = target->getNodeToWorldTransform();
            command.setCallback([this, transform]() {
                ++runs;
                RenderState rim;
                // The model was added earlier and has written its depth, so the depth test leaves
                // the rim visible only around it.
                rim.depthTest = true;
                rim.depthWrite = true;
                // With front faces culled, only the sides that face away from the camera are
                // drawn. The pushed-out front face would otherwise cover the whole model in red.
                rim.cullFace = CullFace::Front;
                rim.blendFunc = BlendFunc::AlphaStraight;
                GLDevice::getCurrent()->drawMesh(*target->getMesh(), *state, transform, rim);
            });
            queue.addCommand(command);
        }
    };
    // A new object already has one reference and RefPtr adds another; release() drops the first,
    // leaving RefPtr as the owner.
    RefPtr<Rim> rim(new Rim());
    rim->release();
    rim->target = model;
    rim->state = state;
    // With mask 2 only the perspective camera visits this node, which is why the callback is
    // expected to run once in the frame.
    rim->setCameraMask(2);
    m_scene->addChild(rim.get());

    Image frame = drawFrame("scene3d_custom_rim");
    EXPECT_EQ(rim->runs, 1);
    EXPECT_TRUE(pixelNear(frame, screenPointOf(*camera, Vec3(0, 0, 1)), {255, 255, 255}, 3)) << "the model itself";
    // The point is on the right side after its move to x = 1.5. The camera on the z axis sees that
    // side from within, so it counts as a back face and is drawn.
    EXPECT_TRUE(pixelNear(frame, screenPointOf(*camera, Vec3(1.5f, 0, 0)), {255, 0, 0}, 3)) << "the rim";
    EXPECT_TRUE(pixelNear(frame, screenPointOf(*camera, Vec3(2.5f, 0, 1)), {0, 0, 0}, 3)) << "beyond the rim";
}

// The shipped models over a shipped sky, lit the way the runner lights its world.
TEST_F(Scene3DTest, ShippedModelsDrawLitOverAShippedSky) {
    std::string resources = std::string(HOP_RESOURCE_DIR) + "/";
    SkyBox* skyBox = SkyBox::create(resources + "textures/sky4.png");
    ASSERT_NE(skyBox, nullptr);
    skyBox->setScale(1000);
    skyBox->setCameraMask(2);
    // Drawn ahead of the nodes with the default order of 0.
    skyBox->setGlobalZOrder(-1);
    m_scene->addChild(skyBox);
    const char* names[] = {"stone1", "terrain1", "terrain2", "bird"};
    std::vector<Model*> models;
    for (size_t i = 0; i < 4; ++i) {
        Model* model = Model::create(resources + "models/" + names[i] + ".c3b");
        ASSERT_NE(model, nullptr) << names[i];
        // Stacks the four models 8 units apart, at y = 12, 4, -4 and -12.
        model->setPosition3D(Vec3(0, 12.0f - float(i) * 8.0f, 0));
        model->setCameraMask(2);
        m_scene->addChild(model);
        models.push_back(model);
    }
    m_scene->addChild(AmbientLight::create(Color3B(150, 150, 150)));
    m_scene->addChild(DirectionalLight::create(Vec3(-2, -4, -3), Color3B(158, 158, 158)));
    Camera* camera = addCamera(Vec3(0, 20, 40), Vec3(0, 0, 0));
    // This frame is not compared; it checks for GL errors with all the models drawn together and
    // leaves a picture.
    drawFrame("scene3d_shipped_models");
    for (Model* model : models) model->setVisible(false);
    // The baseline: with the models hidden, each pixel read from it is pure sky.
    Image skyOnly = drawFrame("scene3d_shipped_sky");
    // One at a time, so a model cannot pass for another that covers the same pixel.
    for (size_t i = 0; i < models.size(); ++i) {
        models[i]->setVisible(true);
        Image alone = drawFrame(std::string("scene3d_shipped_") + names[i]);
        models[i]->setVisible(false);
        Vec2 at = screenPointOf(*camera, models[i]->getWorldBoundingBox().getCenter());
        // The same mapping as in pixelNear(), so the sky is read from the very pixel that is
        // compared below.
        int x = int(at.x / kView.width * kWidth), y = kHeight - 1 - int(at.y / kView.height * kHeight);
        const uint8_t* sky = skyOnly.getPixel(x, y);
        // Must precede the comparison: pixelNear() also fails for a point outside the frame, and
        // the EXPECT_FALSE below would take that as a drawn model.
        ASSERT_NE(sky, nullptr) << names[i] << " is off screen";
        // The model counts as drawn when at least one channel differs from the sky by more than 2.
        EXPECT_FALSE(pixelNear(alone, at, {sky[0], sky[1], sky[2]}, 2)) << names[i] << " is not drawn";
    }
}

// A program that does not build is reported once and its draws are skipped; the frame goes on.
TEST_F(Scene3DTest, BrokenProgramIsLoggedOnceAndItsDrawsSkipped) {
    test::BoxModelSpec white;
    Model* broken = addBox("white", white, Vec3(0, 0, 0), 2);
    ASSERT_NE(broken, nullptr);
    Camera* camera = addCamera(Vec3(0, 0, 12), Vec3(0, 0, 0));
    // The vertex source has no semicolon after a_position, so the compiler rejects it.
    ShaderProgram* program = ShaderProgram::createWithSources(
        "attribute vec4 a_position;\nvoid main() { gl_Position = a_position }\n",
        "void main() { gl_FragColor = vec4(1.0); }\n", "test_broken");
    broken->setProgramState(ProgramState::create(program));
    // Has to exist before the first frame, where the failure is reported.
    test::LogCapture log;
    drawFrame("scene3d_broken_program");
    Image second = drawFrame("scene3d_broken_program");
    // Two frames were drawn with the broken program, so a count of 1 shows that the second one did
    // not report it again.
    EXPECT_EQ(log.count("[test_broken] does not compile"), 1);
    // No sky is present, so a skipped draw leaves the plain black background, matched exactly with
    // a tolerance of 0.
    EXPECT_TRUE(pixelNear(second, screenPointOf(*camera, Vec3(0, 0, 1)), {0, 0, 0}, 0));
    broken->setProgramState(nullptr);  // back to the model program
    EXPECT_TRUE(pixelNear(drawFrame("scene3d_program_restored"), screenPointOf(*camera, Vec3(0, 0, 1)),
                          {255, 255, 255}, 3));
}

// A thousand quads of one texture through the default camera, over the 3D world, in one draw call.
TEST_F(Scene3DTest, QuadsOfOneTextureDrawOverTheWorldInOneCall) {
    test::BoxModelSpec white;
    ASSERT_NE(addBox("white", white, Vec3(0, 0, 0), 2), nullptr);
    addCamera(Vec3(0, 0, 12), Vec3(0, 0, 0));
    // Each node submits a command with a single quad, so merging a thousand of them into one draw
    // call is left to the renderer.
    struct Sprites : Node {
        std::vector<Quad> quads;
        RefPtr<Texture2D> texture;
        void draw(RenderQueue& queue, const Mat4& transform, uint32_t) override {
            RenderState state;
            state.blendFunc = BlendFunc::AlphaPremultiplied;
            QuadCommand command;
            // The command is given a pointer into the node's own vector, which outlives draw(); a
            // local array would be gone when a queued command runs.
            command.init(getGlobalZOrder(), texture.get(),
                         ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite)), state,
                         quads.data(), quads.size(), transform);
            queue.addCommand(command);
        }
    };
    Image green;
    green.initFilled(4, 4, 0, 255, 0, 255);
    std::vector<RefPtr<Sprites>> sprites;
    for (int i = 0; i < 1000; ++i) {
        RefPtr<Sprites> sprite(new Sprites());
        sprite->release();
        sprite->texture = RefPtr<Texture2D>(Texture2D::createWithImage(green));
        // All nodes end up with the first one's texture. Separate textures, even of equal content,
        // could not share a draw call.
        if (i > 0) sprite->texture = sprites[0]->texture;
        // A grid of 40 columns and 25 rows: number 41 starts at (24, 20). A quad is 20 × 16 in a
        // cell of 24 × 20, which leaves gaps of 4 units. The grid ends at y = 496, below the box
        // in the middle of the screen.
        float x = float(i % 40) * 24.0f, y = float(i / 40) * 20.0f;
        Quad quad;
        quad.bottomLeft.position = Vec3(x, y, 0);
        quad.bottomRight.position = Vec3(x + 20, y, 0);
        quad.topLeft.position = Vec3(x, y + 16, 0);
        quad.topRight.position = Vec3(x + 20, y + 16, 0);
        quad.bottomRight.texCoord = Vec2(1, 0);
        quad.topLeft.texCoord = Vec2(0, 1);
        quad.topRight.texCoord = Vec2(1, 1);
        sprite->quads.push_back(quad);
        m_scene->addChild(sprite.get());
        sprites.push_back(sprite);
    }
    Image frame = drawFrame("scene3d_quads_over_world");
    // Describes the frame just drawn, so it is read before another one is rendered.
    const FrameStats& stats = getLastFrameStats();
    EXPECT_EQ(stats.quads, 1000);
    EXPECT_EQ(stats.drawCalls, 2) << "one for the model, one for all the quads";
    EXPECT_TRUE(pixelNear(frame, Vec2(10, 8), {0, 255, 0}, 3)) << "a quad";
    // The first quad ends at x = 20 and the next begins at 24, so 22 lies between them.
    EXPECT_TRUE(pixelNear(frame, Vec2(22, 8), {0, 0, 0}, 3)) << "the gap between quads";
    EXPECT_TRUE(pixelNear(frame, Vec2(480, 960), {255, 255, 255}, 3)) << "the model in the middle";
}

}  // namespace
}  // namespace hop
