// The host bridge: log lines first, the "does nothing" path of a host without a method, and the
// desktop host's toast, which goes away after two seconds even while every target is paused.
#include "app/DesktopHost.h"
#include "app/NativeBridge.h"
#include "app/ToastLayer.h"

#include "tests/game/app/GameTestSupport.h"

#include "engine/core/Scheduler.h"
#include "engine/scene2d/TextLabel.h"

#include <memory>

namespace {

class NativeBridgeTest : public gametest::GameTest {
protected:
    // The bridge is a singleton, so a host set by one test would outlive it, along with callbacks
    // that hold references to that test's locals. It is dropped before the base fixture is torn
    // down.
    void TearDown() override {
        NativeBridge::getInstance()->setHost(nullptr);
        GameTest::TearDown();
    }
    static NativeBridge* bridge() { return NativeBridge::getInstance(); }

    // Calls every operation and returns the log lines they wrote.
    std::vector<std::string> callEverything() {
        // Cleared first, so the returned lines come from these calls alone. The identifier goes to
        // m_uuid because the return value is already taken by the log.
        m_log.clear();
        bridge()->showAdsView();
        bridge()->hideAdsView();
        bridge()->playInterstitialAds();
        bridge()->showRateAppView();
        bridge()->showIndicatorView();
        bridge()->hideIndicatorView();
        bridge()->showToast("hello");
        m_uuid = bridge()->generateUUID();
        bridge()->openGooglePlay();
        return m_log;
    }
    std::string m_uuid;
};

TEST_F(NativeBridgeTest, HostWithoutTheMethodsOnlyLogs) {
    bridge()->setHost(std::make_unique<NativeHost>());
    std::vector<std::string> lines = callEverything();
    // Nine calls give ten lines: generateUUID logs its own name and then an error, as no method
    // answers it.
    EXPECT_EQ(lines, (std::vector<std::string>{"showAdsView", "hideAdsView", "playInterstitialAds", "showRateAppView",
                                               "showIndicatorView", "hideIndicatorView", "toast:hello", "generateUUID",
                                               "generateUUID error", "openGooglePlay"}));
    EXPECT_EQ(m_uuid, "");
    EXPECT_EQ(ToastLayer::getCurrent(), nullptr) << "no host method, no toast";
    m_log.clear();
    // Kept out of callEverything and run last; with no host method it only logs, and the test
    // process goes on.
    bridge()->exitGame();
    EXPECT_EQ(m_log, (std::vector<std::string>{"exitGame"}));
}

TEST_F(NativeBridgeTest, MethodsAreFoundByNameAndSignatureWithTheirArguments) {
    auto host = std::make_unique<NativeHost>();
    std::vector<std::string> calls;
    // In JNI notation (Z)V takes a boolean and returns nothing. The callback gets the argument as
    // text and writes to calls by reference, so calls must outlive the last bridge call.
    host->addMethod("setAdVisible", "(Z)V", [&](const std::string& a) {
        calls.push_back("ads " + a);
        return std::string();
    });
    // The right name with another signature is not the method.
    host->addMethod("setIndicatorViewVisible", "(I)V", [&](const std::string& a) {
        calls.push_back("indicator " + a);
        return std::string();
    });
    host->addMethod("generateUUID", "()Ljava/lang/String;", [](const std::string&) { return std::string("id-7"); });
    bridge()->setHost(std::move(host));
    callEverything();
    // Show and hide reach the same method with true and false. No "indicator" entry appears, since
    // (I)V takes an int and does not match.
    EXPECT_EQ(calls, (std::vector<std::string>{"ads true", "ads false"}));
    EXPECT_EQ(m_uuid, "id-7");
    EXPECT_TRUE(logged("generateUUID:id-7"));
}

TEST_F(NativeBridgeTest, DesktopToastShowsChineseTextAndGoesAwayThroughAPauseOfAllTargets) {
    bridge()->showToast("金币不足 Not enough gold");
    ToastLayer* toast = ToastLayer::getCurrent();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getText(), "金币不足 Not enough gold");
    hop::TextLabel* label = nullptr;
    // The label is looked up by type among the toast's children, so the test does not depend on
    // their order.
    for (hop::Node* child : toast->getChildren())
        if (auto* l = dynamic_cast<hop::TextLabel*>(child)) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getImage().getWidth(), 100) << "the text, Chinese included, is drawn";

    // A paused run: every target that exists is frozen; the toast still leaves on time.
    std::set<void*> paused = director()->getScheduler()->pauseAllTargets();
    // 1.9 s and then 2.1 s in total fall on either side of the two-second limit.
    stepSeconds(1.9f);
    EXPECT_NE(ToastLayer::getCurrent(), nullptr);
    stepSeconds(0.2f);
    EXPECT_EQ(ToastLayer::getCurrent(), nullptr);
    director()->getScheduler()->resumeTargets(paused);
}

TEST_F(NativeBridgeTest, NewToastReplacesTheOneShown) {
    bridge()->showToast("one");
    stepSeconds(1.5f);
    bridge()->showToast("two");
    ASSERT_NE(ToastLayer::getCurrent(), nullptr);
    EXPECT_EQ(ToastLayer::getCurrent()->getText(), "two");
    // One child means the first toast left the scene rather than staying underneath the second.
    EXPECT_EQ(m_scene->getChildrenCount(), 1u);
    // Now 2.5 s after "one" but only 1.0 s after "two": a timer left over from the first toast
    // would already have removed it. The next step brings "two" to 2.1 s.
    stepSeconds(1.0f);
    EXPECT_NE(ToastLayer::getCurrent(), nullptr) << "the new toast has its own two seconds";
    stepSeconds(1.1f);
    EXPECT_EQ(ToastLayer::getCurrent(), nullptr);
}

TEST_F(NativeBridgeTest, DesktopIdentifierIsFreshText) {
    std::string a = bridge()->generateUUID();
    std::string b = bridge()->generateUUID();
    // The usual UUID text has 32 hex digits and 4 hyphens.
    EXPECT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(logged("generateUUID:" + a));
}

}  // namespace
