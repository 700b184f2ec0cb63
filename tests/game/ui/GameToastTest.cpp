// The game's toast: its card fits the text and stays on the screen, short or long, in either
// script; without its picture the host's plain box still shows the text.
#include "ui/GameToast.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/platform/HostBridge.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene2d/TextLabel.h"
#include "engine/ui/NineSliceImage.h"

namespace {

// Sends texts through the host bridge's showToast call, as the game would, then finds the
// resulting node in the scene by its name and inspects its children. A nine-slice image among them
// means the game's card was used; a text label without one means the plain box. Sizes are compared
// as boxes in world coordinates, so the scale and position of parent nodes are counted in.
class GameToastTest : public gametest::GameTest {
protected:
    void TearDown() override {
        // The bridge is shared by all tests, so the toast face must be taken off again or the next
        // test would start with it.
        hop::HostBridge::getInstance().setToastFace(nullptr);
        GameTest::TearDown();
    }
    hop::Node* shown() const { return m_scene->getChildByName("host_toast"); }
    // Looks at direct children only and returns the first that is a T, or null if there is none.
    template <typename T>
    static T* childOf(hop::Node* node) {
        for (hop::Node* child : node->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
    // Transforms two opposite corners, which gives the true box only for nodes that are not
    // rotated. A 100 x 40 node at scale 2 gives 200 x 80.
    static hop::Rect box(hop::Node* node) {
        const hop::Size size = node->getContentSize();
        const hop::Vec4 a = node->getNodeToWorldTransform() * hop::Vec4(0, 0, 0, 1);
        const hop::Vec4 b = node->getNodeToWorldTransform() * hop::Vec4(size.width, size.height, 0, 1);
        return hop::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    }
    // Allows half a unit on each side for rounding: a left edge at -0.4 still counts as inside a
    // screen that starts at 0, one at -0.6 does not.
    static bool inside(const hop::Rect& inner, const hop::Rect& outer) {
        return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
               inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
    }
};

TEST_F(GameToastTest, TheCardHoldsTheTextAndTheScreenHoldsTheCard) {
    ASSERT_TRUE(loadSheet("common_ui.plist"));
    GameToast::install();
    const char* texts[] = {
        "Not enough gold!",
        "金币不足!",
        "Your saved game was damaged and could not be read. A new game has started; the old file is kept in "
        "the data folder.",
        "存档已损坏，无法读取：已开始新的游戏，旧存档另存在数据文件夹中。",
    };
    const hop::Rect screen(0, 0, 960, 1920);
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        hop::HostBridge::getInstance().call("showToast", "(Ljava/lang/String;)V", hop::HostValue::of(std::string(text)));
        // Looked up afresh for each text; the label check below would catch a toast left over from
        // the round before.
        hop::Node* toast = shown();
        ASSERT_NE(toast, nullptr);
        auto* card = childOf<hop::NineSliceImage>(toast);
        auto* label = childOf<hop::TextLabel>(toast);
        ASSERT_NE(card, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), text);
        EXPECT_TRUE(inside(box(label), box(card))) << "the text on the card";
        EXPECT_TRUE(inside(box(card), screen)) << "the card on the screen";
        // The limit is 0.8 * 960 = 768, with one unit for rounding.
        EXPECT_LE(box(card).size.width, 0.8f * 960.0f + 1.0f) << "long texts wrap";
    }
}

TEST_F(GameToastTest, WithoutItsPictureThePlainBoxStillShowsTheText) {
    // Unloading alone would not do, since the sheet could be read from the resources again; the
    // next line takes that way out too.
    hop::SpriteFrameCache::getInstance().unloadSheet("common_ui.plist");
    hop::FileUtils::getInstance().setResourceRoot(m_dir.string());  // no sheet to load either
    GameToast::install();
    // A null result is how the toast reports that it cannot draw its card; the bridge call below
    // must then fall back to its own box.
    EXPECT_EQ(GameToast::create("Not enough gold!"), nullptr);
    EXPECT_TRUE(m_log.contains("GameToast: no frame [toast_panel.png]; the plain toast shows"));
    hop::HostBridge::getInstance().call("showToast", "(Ljava/lang/String;)V",
                                        hop::HostValue::of(std::string("Not enough gold!")));
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(childOf<hop::NineSliceImage>(shown()), nullptr);
    ASSERT_NE(childOf<hop::TextLabel>(shown()), nullptr);
    EXPECT_EQ(hop::HostBridge::getInstance().getShownToast(), "Not enough gold!");
}

}  // namespace
