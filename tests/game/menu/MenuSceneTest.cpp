// The menu's 3D world on a headless director: the intro's timing and its one request for the mode
// buttons, the super jump on a touch, the character changes, the way out towards the runner.
#include "MenuTestSupport.h"

#include "core/SceneRegistry.h"
#include "effects/EffectSprite3D.h"
#include "effects/RibbonTrail.h"

#include "engine/core/Scene.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene3d/BillboardChain.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Model.h"

#include <cmath>

namespace {

// A point of the screen that no button covers.
const hop::Vec2 kScreenPoint(150, 1150);

class MenuSceneTest : public menutest::MenuTest {
protected:
    /// Steps frame by frame until the event has been sent `count` times; the seconds that took.
    float secondsUntil(const char* event, int count, float maxSeconds) {
        float t = 0.0f;
        while (events(event) < count && t < maxSeconds) {
            stepFrames(1);
            t += gametest::FRAME;
        }
        return t;
    }
};

TEST_F(MenuSceneTest, TheIntroAsksForTheModeButtonsOnceWhenTheRibbonHasFlown) {
    startMenu();
    MenuScene* scene = menu();
    EXPECT_EQ(scene->getCamera()->getCameraFlag(), MenuScene::kCameraFlag);
    EXPECT_EQ(scene->getStand()->getCameraMask(), MenuScene::kCameraFlag);
    EXPECT_EQ(scene->getRunner()->getCameraMask(), MenuScene::kCameraFlag);
    EXPECT_EQ(scene->getRunner()->getParent(), scene->getStand());
    EXPECT_EQ(scene->getRunner()->getModelPath(), "role_girl1.c3b");
    EXPECT_NE(mainUI(), nullptr) << "the main menu is on top";
    EXPECT_EQ(store().getString(KEY_RAINBOW_VALUE), "100");
    ASSERT_NE(scene->getRibbonTrail(), nullptr) << "made in the first frame";
    const hop::Vec3 start = scene->getRibbonTrail()->getPosition3D();
    EXPECT_EQ(start, hop::Vec3(-1100, -35, -800));

    // 1.5 s of waiting, 2 s of flight, then the request in the first frame past it.
    const float seconds = secondsUntil(EVENT_MAIN_SHOW_MODE_BTN, 1, 6.0f);
    EXPECT_NEAR(seconds, 3.5f, 0.05f);
    EXPECT_GT(scene->getIntroTime(), MenuScene::kIntroFlight);
    EXPECT_EQ(scene->getWhiteLayer()->getOpacity(), 0) << "the white flash is over";
    const hop::Vec3 end = scene->getCamera()->getPosition3D() + hop::Vec3(0, -25, 0);
    EXPECT_LT(glm::length(scene->getRibbonTrail()->getPosition3D() - end), 15.0f)
        << "the ribbon ends just below the camera";
    const hop::Vec3 rest = scene->getRibbonTrail()->getPosition3D();
    // Its flight over, the ribbon fades where it stopped and is then removed, so it does not glow
    // over the islet behind the menu for good.
    stepSeconds(0.4f);
    RibbonTrail* fading = scene->getRibbonTrail();
    ASSERT_NE(fading, nullptr) << "still fading";
    EXPECT_EQ(fading->getPosition3D(), rest) << "the ribbon flies once";
    EXPECT_GT(fading->getTrail()->getOpacity(), 0.0f);
    EXPECT_LT(fading->getTrail()->getOpacity(), 0.8f);
    stepSeconds(3.0f);
    EXPECT_EQ(events(EVENT_MAIN_SHOW_MODE_BTN), 1) << "once only";
    EXPECT_EQ(scene->getRibbonTrail(), nullptr) << "removed after its fade";
    for (hop::Node* child : scene->getChildren()) EXPECT_EQ(dynamic_cast<RibbonTrail*>(child), nullptr);
}

TEST_F(MenuSceneTest, ATouchStartsTheSuperJumpWhichAsksForTheButtonsAtItsEnd) {
    startMenu();
    MenuScene* scene = menu();
    stepSeconds(0.5f);
    const hop::Vec3 stand = scene->getRunner()->getPosition3D();
    tap(kScreenPoint);
    EXPECT_TRUE(scene->isJumping());
    EXPECT_TRUE(scene->isModeButtonsRequested());
    stepSeconds(0.2f);
    EXPECT_GT(scene->getRunner()->getPositionY(), stand.y) << "in the air";
    tap(kScreenPoint);  // during the jump: nothing new
    // Two taps of two frames each and 0.2 s between them, then the rest of the 0.55 s jump.
    const float total = 4 * gametest::FRAME + 0.2f + secondsUntil(EVENT_MAIN_SHOW_MODE_BTN, 1, 2.0f);
    EXPECT_NEAR(total, 0.55f, 0.04f);
    EXPECT_EQ(events(EVENT_MAIN_SHOW_MODE_BTN), 1);
    EXPECT_FALSE(scene->isJumping());
    EXPECT_EQ(scene->getRunner()->getPosition3D(), stand);
    EXPECT_FLOAT_EQ(scene->getRunner()->getScaleY(), MenuScene::kRunnerScale);
    stepSeconds(4.0f);
    EXPECT_EQ(events(EVENT_MAIN_SHOW_MODE_BTN), 1) << "the touch took the intro's request";
    tap(kScreenPoint);
    stepSeconds(0.7f);
    EXPECT_EQ(events(EVENT_MAIN_SHOW_MODE_BTN), 2) << "each jump asks again at its end";
}

TEST_F(MenuSceneTest, ACharacterChangeShowsTheSelectedModelAndAMissingModelLeavesTheStandEmpty) {
    // A stored role the catalogue lacks stays in the roster: one with a model that is not there.
    store().setString(KEY_USER_ROLE_DATA,
                      "{\"roles\":[{\"RoleId\":\"role_lost\",\"RoleModel\":\"nowhere.c3b\",\"RoleSound\":\"x.wav\","
                      "\"RoleImg\":\"x.png\",\"RolePrice\":5,\"RoleLock\":true}]}");
    ASSERT_TRUE(RoleManager::getInstance()->init());
    startMenu();
    MenuScene* scene = menu();
    stepSeconds(0.2f);
    tap(kScreenPoint);  // a super jump that the change cuts short
    store().setString(KEY_USER_SELECT_ROLE_ID, "role_cat");
    dispatcher()->dispatchCustomEvent(EVENT_CHARACTER_MODEL_CHANGE);
    ASSERT_NE(scene->getRunner(), nullptr);
    EXPECT_EQ(scene->getRunner()->getModelPath(), "role_cat.c3b");
    EXPECT_EQ(scene->getRunner()->getParent(), scene->getStand());
    EXPECT_EQ(scene->getStand()->getChildrenCount(), 1u);
    EXPECT_FALSE(scene->isJumping()) << "a touch may start the next jump";
    stepSeconds(0.3f);
    EXPECT_EQ(scene->getRunner()->getPosition3D(), hop::Vec3(1, 4.6f, 2));
    EXPECT_EQ(scene->getRunner()->getRotation3D(), hop::Vec3(0, -90, 0));
    EXPECT_FLOAT_EQ(scene->getRunner()->getScaleX(), MenuScene::kRunnerScale);

    store().setString(KEY_USER_SELECT_ROLE_ID, "role_lost");
    dispatcher()->dispatchCustomEvent(EVENT_CHARACTER_MODEL_CHANGE);
    EXPECT_EQ(scene->getRunner(), nullptr);
    EXPECT_EQ(scene->getStand()->getChildrenCount(), 0u);
    EXPECT_TRUE(m_log.contains("Change character model  nowhere.c3b failed"));
    tap(kScreenPoint);  // a touch without a character is harmless
    stepSeconds(0.1f);
}

TEST_F(MenuSceneTest, TheRunnerModeFadesToWhiteAndReplacesTheMenuOrTheMenuComesBack) {
    struct Case {
        bool runnerScene;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runnerScene);
        SceneRegistry::getInstance().registerScene(
            "runner", c.runnerScene ? SceneRegistry::Factory([] { return hop::Scene::create(); }) : nullptr);
        startMenu();
        MenuScene* scene = menu();
        stepSeconds(4.0f);
        clearEvents();
        scene->fadeOutMainScene();
        scene->fadeOutMainScene();  // a second request during the fade changes nothing
        EXPECT_TRUE(scene->isLeaving());
        stepSeconds(0.5f);
        EXPECT_GT(scene->getWhiteLayer()->getOpacity(), 200) << "exponential out: white early";
        stepSeconds(0.6f);
        if (c.runnerScene) {
            EXPECT_EQ(menu(), nullptr) << "the runner scene replaced the menu";
            EXPECT_EQ(ui()->getMenuUI(), nullptr) << "the menu's interface went with it";
        } else {
            EXPECT_EQ(menu(), scene);
            EXPECT_TRUE(m_log.contains("MenuScene: no runner scene in this build; the menu stays"));
            EXPECT_FALSE(scene->isLeaving());
            EXPECT_EQ(events(EVENT_MAIN_SHOW_MODE_BTN), 1) << "the buttons come back";
            stepSeconds(1.1f);
            EXPECT_EQ(scene->getWhiteLayer()->getOpacity(), 0);
        }
    }
    SceneRegistry::getInstance().registerScene("runner", nullptr);
}

}  // namespace
