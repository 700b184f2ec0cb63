// The host bridge: log lines first, the "does nothing" path of a method the host lacks, and the
// desktop toast, which goes away after two seconds even while every target is paused.
#include "core/NativeBridge.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/core/Scheduler.h"
#include "engine/platform/HostBridge.h"
#include "engine/scene2d/TextLabel.h"

namespace {

// Drives the bridge's operations on the desktop host and checks the log lines, the calls that
// reach the host and the toast node in the running scene. Tests add or remove host methods with
// setMethod to play a host that has or lacks them. The host is a shared instance, so such changes
// outlast a test unless it undoes them. Toast timing is advanced by stepping director frames, not
// by waiting.
class NativeBridgeTest : public gametest::GameTest {
protected:
    static NativeBridge* bridge() { return NativeBridge::getInstance(); }
    static hop::HostBridge& host() { return hop::HostBridge::getInstance(); }
    hop::Node* toastNode() const { return m_scene->getChildByName("host_toast"); }
};

TEST_F(NativeBridgeTest, EveryOperationLogsFirstAndMissingMethodsDoNothing) {
    // The fixture's set-up runs a scene after its own clearing of the log, and the comparison
    // below is of the complete list of lines.
    m_log.clear();
    bridge()->showAdsView();
    bridge()->hideAdsView();
    bridge()->playInterstitialAds();
    bridge()->showRateAppView();
    bridge()->showIndicatorView();
    bridge()->hideIndicatorView();
    bridge()->openGooglePlay();
    EXPECT_EQ(m_log.lines(), (std::vector<std::string>{"showAdsView", "hideAdsView", "playInterstitialAds", "showRateAppView",
                                               "showIndicatorView", "hideIndicatorView", "openGooglePlay"}))
        << "the desktop host has none of these: only the log lines";

    // A host with the method gets the argument the operation passes.
    std::vector<std::string> calls;
    host().setMethod("setAdVisible", "(Z)V", [&](const hop::HostValue& v) {
        calls.push_back(v.flag ? "true" : "false");
        return hop::HostValue();
    });
    bridge()->showAdsView();
    bridge()->hideAdsView();
    // The method captures the local vector by reference, so it has to be taken off the host before
    // the test returns.
    host().setMethod("setAdVisible", "(Z)V", nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"true", "false"}));
}

TEST_F(NativeBridgeTest, IdentifierComesFromTheHostOrIsEmptyWithAnErrorLine) {
    std::string a = bridge()->generateUUID();
    EXPECT_EQ(a.size(), 36u);
    EXPECT_TRUE(m_log.contains("generateUUID:" + a));
    EXPECT_NE(bridge()->generateUUID(), a);

    host().setMethod("generateUUID", "()Ljava/lang/String;", nullptr);
    m_log.clear();
    EXPECT_EQ(bridge()->generateUUID(), "");
    EXPECT_EQ(m_log.lines(), (std::vector<std::string>{"generateUUID", "generateUUID error"}));
    // Later tests share this host, so an identifier method is put back; it answers with the same
    // 36 letters on each call.
    host().setMethod("generateUUID", "()Ljava/lang/String;",
                     [](const hop::HostValue&) { return hop::HostValue::of(std::string(36, 'a')); });
}

TEST_F(NativeBridgeTest, DesktopToastShowsChineseTextAndGoesAwayThroughAPauseOfAllTargets) {
    bridge()->showToast("金币不足 Not enough gold");
    EXPECT_TRUE(m_log.contains("toast:金币不足 Not enough gold"));
    ASSERT_NE(toastNode(), nullptr);
    EXPECT_EQ(host().getShownToast(), "金币不足 Not enough gold");
    hop::TextLabel* label = nullptr;
    for (hop::Node* child : toastNode()->getChildren())
        if (auto* l = dynamic_cast<hop::TextLabel*>(child)) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getImage().getWidth(), 100) << "the text, Chinese included, is drawn";

    // A paused run: every target that exists is frozen, actions too; the toast still goes on time.
    std::set<void*> paused = director()->getScheduler()->pauseAllTargets();
    // These are 114 frames, and the 12 below bring the total to 126, or 2.1 seconds. The toast
    // already existed when all targets were paused, so its countdown and fade must run on
    // something the pause does not stop.
    stepSeconds(1.9f);
    EXPECT_NE(toastNode(), nullptr);
    EXPECT_LT(toastNode()->getOpacity(), 200) << "fading out";
    stepSeconds(0.2f);
    EXPECT_EQ(toastNode(), nullptr);
    EXPECT_EQ(host().getShownToast(), "");
    director()->getScheduler()->resumeTargets(paused);
}

TEST_F(NativeBridgeTest, NewToastReplacesTheOneShown) {
    bridge()->showToast("one");
    stepSeconds(1.5f);
    bridge()->showToast("two");
    EXPECT_EQ(host().getShownToast(), "two");
    EXPECT_EQ(m_scene->getChildrenCount(), 1u);
    // This is 2.5 seconds after the first toast but 1 second after the second. A timer left over
    // from the first would have fired half a second into the second one's time and removed it
    // early.
    stepSeconds(1.0f);
    EXPECT_EQ(host().getShownToast(), "two") << "the new toast has its own two seconds";
    stepSeconds(1.1f);
    EXPECT_EQ(host().getShownToast(), "");
}

}  // namespace
