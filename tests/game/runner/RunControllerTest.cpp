// The run controller: difficulty levels in the store, the lost state, the camera, colours,
// clouds, rainbow mode and the revive.
#include "RunFixture.h"

#include "core/GameConstants.h"
#include "core/SceneRegistry.h"
#include "effects/RibbonTrail.h"
#include "maze/GameController.h"
#include "runner/Runner.h"
#include "runner/TerrainLayer.h"
#include "world/Decorator.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/data/KeyValueStore.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Model.h"

using RunControllerTest = RunFixture;

// Starts from a stored level of 3 with a best of 5, then sets the pattern number directly instead
// of hopping there, and reads both levels back from the store after each step.
TEST_F(RunControllerTest, TheDifficultyStartsAtTheStoredLevelAndRisesEveryTenPatterns) {
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    // Written before startRun(), because the run takes its first level from the store when it is
    // built. They replace the values SetUp() put there.
    store.setString(KEY_LAST_REACH_DIFFICULT_LEVEL, "3");
    store.setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "5");
    useCatalogue(pavedCatalogue(20));
    ASSERT_TRUE(startRun());
    EXPECT_EQ(controller()->getInitDifficultLevel(), 3);
    struct Step {
        int patternNum;
        const char* current;
        const char* max;
    };
    // Patterns 1 and 5 leave the level at 3. Pattern 11 raises it to 4 and 21 to 5, which only
    // equals the best; 31 gives 6 and lifts the best as well. The order matters, since each row
    // builds on the level left by the one before.
    const Step steps[] = {{1, "3", "5"}, {5, "3", "5"}, {11, "4", "5"}, {21, "5", "5"}, {31, "6", "6"}};
    for (const Step& step : steps) {
        terrain()->setCurrentPatternNum(step.patternNum);
        EXPECT_EQ(store.getString(KEY_LAST_REACH_DIFFICULT_LEVEL), step.current) << step.patternNum;
        EXPECT_EQ(store.getString(KEY_MAX_REACH_DIFFICULT_LEVEL), step.max) << step.patternNum;
    }
    EXPECT_TRUE(m_log.contains("Current Difficult Level 6"));
    EXPECT_TRUE(m_log.contains("Max reach Difficult Level 6"));
    EXPECT_EQ(countEvent(EVENT_MAX_DISTANCE_CHANGE), 4);
}

// Both levels stored at the int limit: the checkpoints hold the level there instead of wrapping
// it to a large negative number.
TEST_F(RunControllerTest, LevelsStoredAtTheIntLimitNeverWrapThroughTheCheckpoints) {
    hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
    // The largest 32-bit int, so a plain increment at a checkpoint would overflow.
    store.setString(KEY_LAST_REACH_DIFFICULT_LEVEL, "2147483647");
    store.setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "2147483647");
    useCatalogue(pavedCatalogue(20));
    ASSERT_TRUE(startRun());
    // Read back within the catalogue's range, then raised at each checkpoint: never wrapped round
    // to a negative level, never lowered.
    long long last = -1;
    for (int patternNum : {11, 21, 31}) {
        terrain()->setCurrentPatternNum(patternNum);
        // Read as long long, so a stored number beyond the int range would still be parsed and
        // compared instead of making the conversion throw.
        const long long stored = std::stoll(store.getString(KEY_LAST_REACH_DIFFICULT_LEVEL));
        EXPECT_GE(stored, 0) << patternNum;
        EXPECT_GE(stored, last) << patternNum;
        // Both keys started equal and must stay equal, so neither may be limited or wrapped on its
        // own.
        EXPECT_EQ(store.getString(KEY_MAX_REACH_DIFFICULT_LEVEL), store.getString(KEY_LAST_REACH_DIFFICULT_LEVEL))
            << patternNum;
        last = stored;
    }
}

// Setting the same state a second time must do nothing: one event and one log line for two calls.
TEST_F(RunControllerTest, TheLostStateIsAnnouncedOnce) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    controller()->setGameState(RunController::GAME_STATE_LOST);
    controller()->setGameState(RunController::GAME_STATE_LOST);
    EXPECT_EQ(countEvent(EVENT_RUNNER_LOSE), 1);
    EXPECT_EQ(m_log.countEqual("gameOver"), 1);
}

// Follows the camera through one forward hop and one sideways hop. A row is 8 units deep and
// forward is towards negative Z, so the camera's Z goes from 40 to 32, while X stays 0 throughout.
TEST_F(RunControllerTest, TheCameraGlidesAfterForwardHopsButNeverSideways) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    hop::Camera* camera = controller()->getMainCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getCameraFlag(), hop::CAMERA_FLAG_USER1);
    EXPECT_EQ(camera->getPosition3D(), hop::Vec3(0.0f, 69.28203f, 40.0f));
    terrain()->jumpForward();
    ASSERT_TRUE(waitIdle());
    // Twelve frames after the hop the camera must be strictly between its old and new place, which
    // tells a glide from a jump.
    stepFrames(12);
    EXPECT_GT(camera->getPositionZ(), 32.0f);
    EXPECT_LT(camera->getPositionZ(), 40.0f);
    stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(camera->getPositionZ(), 32.0f);
    terrain()->jumpLeft();
    ASSERT_TRUE(waitIdle());
    // Leaves more time than the forward glide needed, so a late sideways move would show up in the
    // checks below.
    stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(camera->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(camera->getPositionZ(), 32.0f);
}

// Indices 0 to 6 are valid, so 7 and -1 test both sides of the range. Both must log the assertion
// and give the same spare colour instead of reading outside the table.
TEST_F(RunControllerTest, TheRunHasSevenColoursAndASpareForAnyOtherIndex) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    const hop::Color3B spare = controller()->getRandomColorByIndex(7);
    EXPECT_TRUE(m_log.contains("Assert failed: index must between 0-6"));
    // Cleared so that the message for -1 cannot be the one left by 7.
    m_log.clear();
    const hop::Color3B negative = controller()->getRandomColorByIndex(-1);
    EXPECT_TRUE(m_log.contains("Assert failed: index must between 0-6"));
    EXPECT_EQ(negative.r, spare.r);
    EXPECT_EQ(negative.g, spare.g);
    m_log.clear();
    const hop::Color3B red = controller()->getRandomColorByIndex(0);
    EXPECT_FALSE(m_log.contains("Assert failed"));
    EXPECT_GT(red.r, red.b) << "colour 0 is a red";
}

// The three clouds start 200 apart, C at 0, A at -200 and B at -400. The test moves the runner by
// hand and calls updateCloud() directly to see which cloud reacts.
TEST_F(RunControllerTest, CloudsLeapfrogAheadAndFadeInUpToFullOpacity) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    hop::Model* a = controller()->getCloud(0);
    hop::Model* b = controller()->getCloud(1);
    hop::Model* c = controller()->getCloud(2);
    ASSERT_TRUE(a && b && c);
    EXPECT_FLOAT_EQ(a->getPositionZ(), -200.0f);
    EXPECT_FLOAT_EQ(b->getPositionZ(), -400.0f);
    EXPECT_FLOAT_EQ(c->getPositionZ(), 0.0f);
    EXPECT_FLOAT_EQ(a->getPositionY(), -80.0f);

    // Between C and A the cloud beyond A fades in, never past 255.
    b->setOpacity(230);
    runner()->setPositionZ(-100.0f);
    // From 230 only 25 is left to full opacity, so one update has to reach 255 and stop exactly
    // there.
    controller()->updateCloud();
    EXPECT_EQ(b->getOpacity(), 255);

    // Reaching A sends C, the cloud behind it, 200 beyond B.
    runner()->setPositionZ(-200.0f);
    controller()->updateCloud();
    // B lies at -400, so C lands at -400 - 200 = -600. It starts there fully transparent and has
    // to fade in again.
    EXPECT_FLOAT_EQ(c->getPositionZ(), -600.0f);
    EXPECT_EQ(c->getOpacity(), 0);
}

// After a super jump the runner stands at -20 and moves on in steps of 8, so it passes -196 and
// then -204 and never stands at -200 exactly. Cloud moves must therefore depend on passing a
// cloud, not on being at the same Z.
TEST_F(RunControllerTest, CloudsKeepLeapfroggingAheadAfterASuperJump) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    runner()->setSpeedUp(true);  // no drops, checkpoints passed: only the hops matter here
    swipe(hop::Vec2(480, 700), hop::Vec2(480, 800));
    ASSERT_TRUE(waitIdle());
    EXPECT_FLOAT_EQ(runner()->getPositionZ(), -20.0f) << "half-way between rows from now on";
    for (int i = 0; i < 150; ++i) {
        hopForward();
        // Set again after each hop, so the next one starts sped up whatever the last hop did to
        // the flag.
        runner()->setSpeedUp(true);
    }
    const float z = runner()->getPositionZ();
    // 150 hops of 8 units from -20: -20 - 1200 = -1220.
    ASSERT_FLOAT_EQ(z, -1220.0f);
    // Ahead means a smaller Z, so the minimum finds the foremost cloud. It must lie from -1620 up
    // to, but not including, -1220.
    float front = 0.0f;
    for (int i = 0; i < 3; ++i) front = std::min(front, controller()->getCloud(i)->getPositionZ());
    EXPECT_LT(front, z) << "a cloud still lies ahead of the runner";
    EXPECT_GE(front, z - 400.0f) << "and not further than two clouds' spacing";
}

// Follows one rainbow from start to end. The shown flag, the rainbow object and the speed-up do
// not change together: the speed-up comes on after the tint, the flag drops when the rainbow is
// far behind, and the other two go when the un-tint ends.
TEST_F(RunControllerTest, ARainbowSpeedsTheRunnerUpAndEndsWhenFarBehind) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    terrain()->jumpForward();
    // No frame has been stepped since jumpForward(), so the runner is still in its hop and the
    // request is dropped, not queued.
    controller()->showRainbow();
    EXPECT_EQ(controller()->getRainbow(), nullptr) << "not while the runner hops";
    ASSERT_TRUE(waitIdle());

    controller()->showRainbow();
    RibbonTrail* rainbow = controller()->getRainbow();
    ASSERT_NE(rainbow, nullptr);
    EXPECT_TRUE(controller()->isRainbowShown());
    // The one hop left the runner at Z -8, so the rainbow starts at -508.
    EXPECT_EQ(rainbow->getPosition3D(), hop::Vec3(0.0f, 20.0f, runner()->getPositionZ() - 500.0f));
    ASSERT_NE(rainbow->getTrail(), nullptr);
    EXPECT_FALSE(rainbow->getTrail()->isDepthWrite()) << "what it passes over stays visible";
    EXPECT_FALSE(runner()->isSpeedUp()) << "after the tint";
    // Just past the one second of the tint, when the light's red has gone from 150 to 0.
    stepSeconds(1.05f);
    EXPECT_TRUE(runner()->isSpeedUp());
    EXPECT_EQ(controller()->getTintLight()->getColor().r, 0);
    controller()->showRainbow();
    EXPECT_EQ(controller()->getRainbow(), rainbow) << "one rainbow at a time";

    // Standing still, the rainbow is 3000 behind after about 8.5 s; the un-tint takes 1 s more.
    stepSeconds(7.2f);
    // About 8.25 s after the start it is still shown, and half a second later it is not, which
    // brackets the 8.5 s mark.
    EXPECT_TRUE(controller()->isRainbowShown());
    stepSeconds(0.5f);
    EXPECT_FALSE(controller()->isRainbowShown());
    EXPECT_TRUE(runner()->isSpeedUp()) << "until the un-tint ends";
    stepSeconds(1.1f);
    EXPECT_EQ(controller()->getRainbow(), nullptr);
    EXPECT_FALSE(runner()->isSpeedUp());
    EXPECT_EQ(controller()->getTintLight()->getColor().r, 150);
}

TEST_F(RunControllerTest, AReviveBringsTheRunnerBackWhereItFellInRainbowMode) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    // X -40 is column -5, while the paved cells reach only from -16 to 16. With nothing below, the
    // runner drops and the run is lost within the 1.5 s.
    runner()->setPositionX(-40.0f);
    stepSeconds(1.5f);
    ASSERT_EQ(controller()->getGameState(), RunController::GAME_STATE_LOST);
    controller()->revive();
    // Checked with no frame in between: a revive speeds the runner up at once, while showRainbow()
    // does so only after its tint.
    EXPECT_TRUE(runner()->isSpeedUp());
    EXPECT_TRUE(controller()->isRainbowShown());
    // X and Z stay where the fall happened; the height is back at 4.8, so the runner is still over
    // a gap and only the speed-up holds it there.
    EXPECT_EQ(runner()->getPosition3D(), hop::Vec3(-40.0f, 4.8f, 0.0f));
    EXPECT_EQ(runner()->getState(), Runner::Idle);
    stepSeconds(1.6f);
    EXPECT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
    EXPECT_EQ(runner()->getState(), Runner::Idle) << "sped up: it does not drop over nothing";
    EXPECT_EQ(runner()->getOpacity(), 255);
}

TEST_F(RunControllerTest, TearingDownForgetsTheRun) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    // Leaves a rainbow in its tint, so the teardown has to drop a running effect as well as the
    // scene's objects.
    controller()->showRainbow();
    endRun();
    EXPECT_EQ(controller()->getHostLayer(), nullptr);
    EXPECT_EQ(controller()->getTerrainLayer(), nullptr);
    EXPECT_EQ(controller()->getMainPlayer(), nullptr);
    EXPECT_EQ(controller()->getMainCamera(), nullptr);
    EXPECT_EQ(controller()->getRainbow(), nullptr);
    EXPECT_FALSE(controller()->isRainbowShown());
    // These calls have no expectation of their own. They must simply return, although the layer,
    // the runner and the camera are all null by now.
    controller()->update(kFrame);  // nothing left to touch
    controller()->cameraTrackPlayer();
    controller()->switchToVellox();
    controller()->showRainbow();
}

// The menu scene is made only when the white fade ends, so the run has to stay whole until then
// and be gone right after the switch.
TEST_F(RunControllerTest, LeavingForTheMenuFadesToWhiteAndTearsTheRunDown) {
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    hop::Scene* menu = nullptr;
    // The factory stores the scene in a local variable, which lets the test see when it is called.
    // It is unregistered at the end because that reference does not outlive the test.
    SceneRegistry::getInstance().registerScene("menu", [&menu] { return menu = hop::Scene::create(); });
    controller()->switchToMenu();
    stepSeconds(0.9f);
    EXPECT_EQ(menu, nullptr) << "the flash takes a second";
    EXPECT_NE(controller()->getHostLayer(), nullptr);
    stepSeconds(0.2f);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(hop::Director::getInstance()->getRunningScene(), menu);
    // Without this, endRun() in TearDown() would call removeFromParent() through a pointer to a
    // destroyed scene.
    m_mainScene = nullptr;  // gone with the replaced scene
    EXPECT_EQ(controller()->getHostLayer(), nullptr);
    EXPECT_EQ(controller()->getTerrainLayer(), nullptr);
    EXPECT_EQ(Decorator::create(Decorator::DECORATOR_BIRD), nullptr) << "a maze from the menu sees no run";
    // Gold needs no run behind it, unlike the bird, so it can still be made.
    EXPECT_NE(Decorator::create(Decorator::DECORATOR_GOLD), nullptr);
    SceneRegistry::getInstance().registerScene("menu", nullptr);
}

TEST_F(RunControllerTest, TheMusicPausesForAMazeLevelAndTheRainbowAndStopsWithTheRun) {
    hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
    // Opened before the run starts, so that the music gets a real id to follow.
    ASSERT_TRUE(audio.open());
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    const int music = controller()->getBgMusicId();
    ASSERT_NE(music, hop::AudioPlayer::kInvalidId);
    // Either of the two tracks may be playing, so both names are accepted.
    EXPECT_TRUE(audio.getFile(music) == "mainbg.mp3" || audio.getFile(music) == "mainbg1.mp3");
    EXPECT_EQ(audio.getState(music), hop::AudioPlayer::State::Playing);

    controller()->switchToGameScene();
    // Gives the director frames to change scenes before the state is read.
    stepFrames(2);
    EXPECT_EQ(audio.getState(music), hop::AudioPlayer::State::Paused);
    GameController::getInstance()->switchToMainScene();
    stepFrames(2);
    EXPECT_EQ(audio.getState(music), hop::AudioPlayer::State::Playing) << "resumed where it was";
    stepSeconds(1.6f);

    controller()->showRainbow();
    stepSeconds(1.1f);
    ASSERT_TRUE(runner()->isSpeedUp());
    EXPECT_EQ(audio.getState(music), hop::AudioPlayer::State::Paused);
    // Read after the tint, when the speed-up sound has replaced the music.
    const int speedUp = controller()->getSpeedUpSoundId();
    EXPECT_EQ(audio.getFile(speedUp), "speedup.wav");
    EXPECT_EQ(audio.getState(speedUp), hop::AudioPlayer::State::Playing);
    // Hiding the rainbow by hand resumes the music and ends the loop within the same call, with no
    // frame stepped.
    controller()->hideRainbow();
    EXPECT_EQ(audio.getState(music), hop::AudioPlayer::State::Playing);
    EXPECT_EQ(audio.getState(speedUp), hop::AudioPlayer::State::None);

    endRun();
    EXPECT_EQ(audio.getState(music), hop::AudioPlayer::State::None);
    // A flag left on would make the next run refuse its first rainbow, as only one is allowed at a
    // time.
    EXPECT_FALSE(controller()->isRainbowShown());
    ASSERT_TRUE(startRun());
    controller()->showRainbow();
    EXPECT_NE(controller()->getRainbow(), nullptr) << "the next run starts with the rainbow off";
}

// Revives in the second between the rainbow being hidden and its object being removed, when the
// old effect's end is still pending and could hit the new one.
TEST_F(RunControllerTest, AReviveWhileTheLastRainbowFadesStartsAFreshOneWithOneSpeedUpLoop) {
    hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
    ASSERT_TRUE(audio.open());
    useCatalogue(pavedCatalogue(11));
    ASSERT_TRUE(startRun());
    controller()->showRainbow();
    stepSeconds(1.1f);
    const int firstLoop = controller()->getSpeedUpSoundId();
    ASSERT_EQ(audio.getState(firstLoop), hop::AudioPlayer::State::Playing);
    // Steps frame by frame and stops as soon as the flag drops, since a fixed wait could miss the
    // short un-tint. The limit of 900 frames makes a stuck rainbow fail the next check instead of
    // looping for ever.
    for (int i = 0; i < 900 && controller()->isRainbowShown(); ++i) stepFrames(1);
    ASSERT_FALSE(controller()->isRainbowShown()) << "the un-tint has begun";
    RibbonTrail* fading = controller()->getRainbow();
    ASSERT_NE(fading, nullptr);

    controller()->revive();
    EXPECT_NE(controller()->getRainbow(), fading);
    EXPECT_EQ(controller()->getTintLight()->getColor().r, 150) << "the tint starts again from the full light";
    // Longer than the old un-tint had left, so its end has come and gone before the checks below.
    stepSeconds(1.1f);
    EXPECT_EQ(audio.getState(firstLoop), hop::AudioPlayer::State::None) << "no loop left that nothing can stop";
    EXPECT_EQ(audio.getState(controller()->getSpeedUpSoundId()), hop::AudioPlayer::State::Playing);
    EXPECT_TRUE(runner()->isSpeedUp());
    EXPECT_TRUE(controller()->isRainbowShown());
    EXPECT_NE(controller()->getRainbow(), nullptr) << "the old rainbow's end does not take the new one";
}

TEST_F(RunControllerTest, TheCheckpointMazeIsAskedForByNameAtTheRunsLevel) {
    useCatalogue(pavedCatalogue(14));  // levels 0 ... 5 in range
    ASSERT_TRUE(startRun());
    hop::Scene* const running = hop::Director::getInstance()->getRunningScene();
    SceneRegistry& registry = SceneRegistry::getInstance();

    // Nothing registered under the name: said so, and the run stays where it is.
    registry.registerLevelScene("checkpoint_maze", nullptr);
    // The null factory has replaced the one SetUp() registered under this name.
    controller()->switchToGameScene();
    stepFrames(2);
    EXPECT_TRUE(m_log.contains("SceneRegistry: no level scene [checkpoint_maze]"));
    EXPECT_TRUE(m_log.contains("RunController: the maze level cannot be made; the run goes on past the checkpoint"));
    EXPECT_FALSE(controller()->isInVellox());
    EXPECT_EQ(hop::Director::getInstance()->getRunningScene(), running);

    // The scene made for the name is pushed, made at the run's level.
    int askedLevel = -1;
    hop::Scene* maze = nullptr;
    // Records the level passed in and the scene handed out. The next test's SetUp() registers its
    // own factory under the same name.
    registry.registerLevelScene("checkpoint_maze", [&](int level) {
        askedLevel = level;
        return maze = hop::Scene::create();
    });
    // SetUp() stored level 0, so a 3 reaching the factory can only come from this call. It lies
    // within the 0 to 5 this catalogue allows.
    controller()->setDifficultLevel(3);
    controller()->switchToGameScene();
    stepFrames(2);
    EXPECT_EQ(askedLevel, 3);
    EXPECT_TRUE(controller()->isInVellox());
    EXPECT_EQ(hop::Director::getInstance()->getRunningScene(), maze);
    // Takes the maze off again, so that TearDown() finds the runner's scene on top.
    hop::Director::getInstance()->popScene();
    stepFrames(2);
}
