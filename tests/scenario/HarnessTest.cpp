// The headless application under the harness: launch order, touches, keys, lifecycle, store, log.
#include "ScenarioHarness.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/FileIo.h"
#include "engine/platform/HostBridge.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A small application that reports what reaches it.
class ProbeApplication : public hop::Application {
public:
    // Builds one scene with a touch and a key listener and records what they receive in the public
    // fields, the store or the event list, where the tests look for it.
    bool onLaunch() override {
        // What --set wrote must already be there when the launch handler runs.
        launchGold = hop::KeyValueStore::getInstance().getString("UserGoldNum");
        hop::Scene* scene = hop::Scene::create();
        auto* touches = hop::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](hop::Touch* t, hop::Event*) {
            // Both positions of the same touch are kept, so a test can compare design coordinates
            // with view coordinates.
            began.push_back(t->getLocation());
            beganInView.push_back(t->getLocationInView());
            return true;
        };
        touches->onTouchMoved = [this](hop::Touch*, hop::Event*) { ++moves; };
        // The event goes out at the end of a touch, whatever came between, so a swipe counts as
        // one just like a tap.
        touches->onTouchEnded = [this](hop::Touch* t, hop::Event*) {
            ended.push_back(t->getLocation());
            hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("PROBE_TAPPED");
        };
        hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = hop::EventListenerKeyboard::create();
        keys->onKeyReleased = [](hop::KeyCode code, hop::Event*) {
            // The key leaves its mark in the store and not in a field, so the test also exercises
            // reading the store back through the harness. Other keys are ignored.
            if (code == hop::KeyCode::Back) hop::KeyValueStore::getInstance().setString("BackPressed", "true");
        };
        hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        scene->scheduleUpdate();
        hop::Director::getInstance()->runWithScene(scene);
        hop::log("probe: launched with %s", getGameOption("--scene", "none").c_str());
        return true;
    }
    void onEnterBackground() override {
        // Each call adds an entry, so a handler called twice would show up in the list. Stopping
        // the director is the handler's own job, and the lifecycle test relies on it.
        lifecycle.push_back("background");
        hop::Director::getInstance()->stopAnimation();
    }
    void onEnterForeground() override {
        lifecycle.push_back("foreground");
        hop::Director::getInstance()->startAnimation();
    }

    // The value as it was during the launch, kept apart because the store can change afterwards.
    std::string launchGold;
    std::vector<hop::Vec2> began, beganInView, ended;
    // Runs on over all touches and is never set back, so a test reads the sum since the
    // application was made.
    int moves = 0;
    std::vector<std::string> lifecycle;
};

TEST(ScenarioHarness, BootsHeadlessWithPresetsAndGameOptions) {
    ProbeApplication app;
    hop::ScenarioHarness harness(app, "boot");
    // The two options take different ways: "--set" is written to the store before the launch
    // handler runs, while "--scene" is left for the game to ask for by name.
    ASSERT_TRUE(harness.boot({"--set", "UserGoldNum=250", "--scene", "maze"}));
    EXPECT_EQ(app.launchGold, "250");
    EXPECT_TRUE(harness.hasLogged("probe: launched with maze"));
    EXPECT_TRUE(app.isHeadless());
    EXPECT_FALSE(app.hasGL());
    EXPECT_FALSE(app.requestScreenshot(harness.getDataDir() + "/x.png")) << "nothing is drawn headless";
    harness.stepSeconds(1.0f);
    EXPECT_EQ(app.getFrameCount(), 61u) << "the first frame of boot and 60 more";
    // The boot steps one frame and one second adds 60, so 61 frames of 1/60 second make about
    // 1.0167 seconds.
    EXPECT_NEAR(app.getElapsedTime(), 61.0 / 60.0, 1e-4);
    EXPECT_EQ(hop::Director::getInstance()->getVisibleSize(), hop::Size(960, 1920));
    // A game that sets its own design resolution on the view reaches the director with it.
    app.getDisplayView()->setDesignResolution(hop::Size(640, 1280), hop::DisplayView::Policy::ShowAll);
    EXPECT_EQ(hop::Director::getInstance()->getWinSize(), hop::Size(640, 1280));
    // Puts the first resolution back, so that the small one does not outlast the check above.
    app.getDisplayView()->setDesignResolution(hop::Size(960, 1920), hop::DisplayView::Policy::ShowAll);
    EXPECT_TRUE(hop::KeyValueStore::getInstance().isPersistent());
    EXPECT_EQ(hop::KeyValueStore::getInstance().getPath(), harness.getDataDir() + "/userdata.db");
}

TEST(ScenarioHarness, TapsSwipesAndKeysArriveInDesignAndViewCoordinates) {
    ProbeApplication app;
    hop::ScenarioHarness harness(app, "input");
    ASSERT_TRUE(harness.boot());
    // Design coordinates start at the bottom and view coordinates at the top, so in a height of
    // 1920 a tap at y 1800 is seen at 1920 - 1800 = 120. The x value is the same in both.
    harness.tap(hop::Vec2(100, 1800));
    ASSERT_EQ(app.began.size(), 1u);
    EXPECT_EQ(app.began[0], hop::Vec2(100, 1800));
    EXPECT_EQ(app.beganInView[0], hop::Vec2(100, 120)) << "view coordinates start at the top-left";
    EXPECT_EQ(harness.countEvent("PROBE_TAPPED"), 1);

    // At 60 frames a second, 0.15 seconds is nine frames. The move count checked below includes
    // the earlier tap, which must therefore have added none.
    harness.swipe(hop::Vec2(100, 100), hop::Vec2(700, 100), 0.15f);
    ASSERT_EQ(app.ended.size(), 2u);
    EXPECT_EQ(app.ended[1], hop::Vec2(700, 100));
    EXPECT_EQ(app.moves, 8) << "moves in every frame of the swipe";
    // The whole list is compared, so an extra event of another name would fail the test too.
    EXPECT_EQ(harness.getEvents(), (std::vector<std::string>{"PROBE_TAPPED", "PROBE_TAPPED"}));

    harness.pressBack();
    EXPECT_EQ(harness.readStore("BackPressed"), "true");
}

TEST(ScenarioHarness, BackgroundAndForegroundReachTheHandlersOnceEach) {
    ProbeApplication app;
    hop::ScenarioHarness harness(app, "lifecycle");
    ASSERT_TRUE(harness.boot());
    harness.background();
    harness.background();  // already there: no second call
    EXPECT_FALSE(hop::Director::getInstance()->isAnimating());
    // Read after the director has stopped; the ten steps that follow must leave this count
    // unchanged.
    uint64_t stepped = hop::Director::getInstance()->getTotalFrames();
    harness.stepFrames(10);
    EXPECT_EQ(hop::Director::getInstance()->getTotalFrames(), stepped) << "the stopped director does not step";
    harness.foreground();
    harness.foreground();
    EXPECT_EQ(app.lifecycle, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_TRUE(hop::Director::getInstance()->isAnimating());
}

TEST(ScenarioHarness, AScriptRunsOnSimulatedTimeAndFailsWithStatusThree) {
    // Each case holds the script, the expected exit status and the simulated time at which the
    // application should ask to quit.
    struct Case {
        const char* script;
        int status;
        double seconds;
    };
    const Case cases[] = {
        {"wait 2\ntap 480 960\nexpect-log probe: launched\nexpect-store UserGoldNum 7\nquit\n", 0, 2.05},
        {"wait 1\nexpect-store UserGoldNum 8\nwait 5\n", 3, 1.03},
        {"until-log never 0.5\n", 3, 0.53},
    };
    hop::test::ScratchFolder scripts("scripts");
    int index = 0;
    // With UserGoldNum preset to 7, the first script passes and quits with 0. The second expects 8
    // and ends with 3 after about one second, never reaching its "wait 5". The third gives up when
    // its half second for the log line is over.
    for (const Case& c : cases) {
        std::string path = scripts.file("script-" + std::to_string(index++) + ".txt");
        std::string reason;
        ASSERT_TRUE(hop::writeFileAtomically(path, c.script, reason)) << reason;
        ProbeApplication app;
        hop::ScenarioHarness harness(app, "script");
        ASSERT_TRUE(harness.boot({"--script", path, "--set", "UserGoldNum=7"}));
        // Caps the loop at 2000 frames, about 33 simulated seconds, so a script that never quits
        // fails the check below and does not hang the test.
        int frames = 0;
        while (!app.isQuitRequested() && frames++ < 2000) app.stepFrame(hop::ScenarioHarness::kFrame);
        EXPECT_TRUE(app.isQuitRequested()) << c.script;
        EXPECT_EQ(app.getExitStatus(), c.status) << c.script;
        // The tolerance of 0.05 seconds is three frames, room for the frames a script spends on
        // its commands besides waiting.
        EXPECT_NEAR(app.getElapsedTime(), c.seconds, 0.05) << c.script;
    }
}

TEST(ScenarioHarness, DesktopHostShowsToastsQuitsAndLacksTheRest) {
    ProbeApplication app;
    hop::ScenarioHarness harness(app, "host");
    ASSERT_TRUE(harness.boot());
    hop::HostBridge& host = hop::HostBridge::getInstance();
    hop::Scene* scene = hop::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);

    // Calls go by method name and a signature in the JNI style: here one string argument and no
    // result.
    EXPECT_TRUE(host.call("showToast", "(Ljava/lang/String;)V", hop::HostValue::of(std::string("金币不足!"))));
    EXPECT_EQ(host.getShownToast(), "金币不足!");
    EXPECT_NE(scene->getChildByName("host_toast"), nullptr);
    harness.stepSeconds(1.0f);
    EXPECT_NE(scene->getChildByName("host_toast"), nullptr) << "still up after a second";
    // Together with the second before it this makes 2.2 seconds, just past the two a toast stays
    // up. Both the node and the remembered text must be gone by then.
    harness.stepSeconds(1.2f);
    EXPECT_EQ(scene->getChildByName("host_toast"), nullptr) << "gone after two";
    EXPECT_EQ(host.getShownToast(), "");

    hop::HostValue uuid;
    EXPECT_TRUE(host.call("generateUUID", "()Ljava/lang/String;", hop::HostValue(), &uuid));
    // A UUID in its usual written form has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(uuid.text.size(), 36u);
    for (const char* missing : {"setAdVisible", "playInterstitialAds", "openGooglePlay"}) {
        EXPECT_FALSE(host.call(missing, "()V")) << missing;
    }
    // The name exists but this signature asks for a boolean argument, so the call must report
    // failure and leave the application running.
    EXPECT_FALSE(host.call("exitGame", "(Z)V")) << "the signature is part of the lookup";
    EXPECT_FALSE(app.isQuitRequested());
    EXPECT_TRUE(host.call("exitGame", "()V"));
    EXPECT_TRUE(app.isQuitRequested());
    EXPECT_EQ(app.getExitStatus(), 0);
}

TEST(ScenarioHarness, OffscreenBootsDrawRealFramesAndSaveScreenshots) {
    ProbeApplication app;
    hop::ScenarioHarness harness(app, "offscreen");
    // The window has the 1 to 2 shape of the 960 by 1920 design area at a much smaller size, so a
    // picture taken in design size could not pass the checks below.
    ASSERT_TRUE(harness.boot({"--offscreen", "--window", "90x180"}));
    ASSERT_TRUE(app.hasGL());
    EXPECT_EQ(app.getDisplayView()->getFrameSize(), hop::Size(90, 180));
    std::string shot = harness.getDataDir() + "/frame.png";
    ASSERT_TRUE(app.requestScreenshot(shot));
    // The request comes first and the file is read only after another frame, as it takes a drawn
    // frame to have something to save.
    harness.stepFrames(1);
    hop::Image image;
    ASSERT_TRUE(image.initWithFile(shot));
    EXPECT_EQ(image.getWidth(), 90);
    EXPECT_EQ(image.getHeight(), 180);
    EXPECT_TRUE(harness.hasLogged("Application: screenshot"));
}

}  // namespace
