// The popup stack and the screens: double adds, three popups, the bottom-most popup hidden and shown
// again, touches swallowed during a slide, callbacks on the next frame, the closing guard.
#include "ui/BasePopUpUI.h"
#include "ui/GameInfoUI.h"
#include "ui/UIManager.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/render/Image.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/ui/ImageButton.h"

namespace {

// Drives the one shared UIManager with simple test popups registered for the popup ids, then reads
// back its stack, visibility, positions and log. A popup is put on the stack by addPopUp, shown by
// showPopUp and taken off by hidePopUp; animated calls finish only after frames have been stepped.
// A listener beneath the popups counts the touches that get through. Because the manager outlives
// each test, SetUp and TearDown both reset it.
const hop::Vec2 kPanelCentre(480, 960);
// The panel covers x 280 to 680 and y 760 to 1160, so this point lies well clear of it.
const hop::Vec2 kOutside(100, 300);
// The 80 x 80 button covers y 1020 to 1100, so a tap on the panel's centre at y = 960 does not
// press it.
const hop::Vec2 kButton(480, 1060);  // in the panel's upper part

// The picture of the test popups' close button, written into each test's scratch folder.
std::string s_buttonPicture;
const std::string& buttonPicture() { return s_buttonPicture; }

// A popup with a 400 x 400 panel in the middle and one "button" that closes it, counted.
class PanelPopUp : public BasePopUpUI {
public:
    static PanelPopUp* create() {
        return hop::createAutoreleased(new PanelPopUp(), [](PanelPopUp* p) { return p->init(); });
    }
    // The guarded close handler, which a test can call directly without a touch.
    std::function<void()> closeButton;
    hop::ImageButton* button = nullptr;  // in the content root
    // Goes up inside the handlers, so a call the guard drops leaves it unchanged.
    int closes = 0;

protected:
    bool init() override {
        if (!BasePopUpUI::init()) return false;
        hop::LayerColor* panel = hop::LayerColor::create(hop::Color4B(255, 255, 255, 255), 400, 400);
        // Half the panel's size is taken off to get from its centre to its lower-left corner,
        // (280, 760).
        panel->setPosition(kPanelCentre - hop::Vec2(200, 200));
        getContentRoot()->addChild(panel);
        setContentPanel(panel);
        // The guard runs the handler while the popup is open and drops calls once it has begun to
        // hide; without it a second tap would ask for a second hide.
        closeButton = guardButton([this]() {
            ++closes;
            UIManager::getInstance()->hidePopUp(true, nullptr);
        });
        button = hop::ImageButton::create(buttonPicture());
        if (!button) return false;
        button->setPosition(kButton);
        // The handler is passed in unguarded; the double-tap test relies on bindButton to add the
        // guard.
        bindButton(button, [this]() {
            ++closes;
            UIManager::getInstance()->hidePopUp(true, nullptr);
        });
        getContentRoot()->addChild(button);
        return true;
    }
};

// Order matters in SetUp: the button picture is written before any popup can be created, the old
// manager state is dropped before the new layer exists, and init comes last because it needs that
// layer. The popups' classes are registered anew for each test, so a test may unregister one.
class UIManagerTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        s_buttonPicture = m_scratch.file("button.png");
        hop::Image square;
        square.initFilled(80, 80, 200, 60, 60, 255);
        square.saveToFile(s_buttonPicture);
        ui()->destory();
        ui()->setGameUi(UIManager::GAME_UI_NONE);
        for (int id = 0; id <= BasePopUpUI::POPUP_GROUND_GIVEUP; ++id)
            ui()->registerPopUp(BasePopUpUI::PopUp_UI(id), [] { return PanelPopUp::create(); });
        m_layer = hop::Layer::create();
        m_scene->addChild(m_layer);
        // Under everything: counts the touches that get through.
        auto* below = hop::EventListenerTouchOneByOne::create();
        // Returns true to claim the touch, but it is asked after the popups, so a touch they
        // swallow never raises the count.
        below->onTouchBegan = [this](hop::Touch*, hop::Event*) {
            ++m_touchesBelow;
            return true;
        };
        dispatcher()->addEventListenerWithFixedPriority(below, 10);
        ui()->init(m_layer);
    }
    void TearDown() override {
        ui()->destory();
        ui()->setGameUi(UIManager::GAME_UI_NONE);
        // The screen makers must go: one test registers lambdas that hold a reference to its local
        // array, which is gone once the test returns.
        for (int id = 0; id <= 2; ++id) ui()->registerScreen(UIManager::Game_UI(id), nullptr);
        GameTest::TearDown();
    }
    static UIManager* ui() { return UIManager::getInstance(); }
    // Adds first, then shows, since showPopUp acts on what is on the stack. The cast holds only
    // while the id is registered with PanelPopUp, as SetUp does.
    static PanelPopUp* open(BasePopUpUI::PopUp_UI id, bool animated = false,
                            BasePopUpUI::Popup_Show show = BasePopUpUI::SHOW_FROM_TOP) {
        ui()->addPopUp(id);
        ui()->showPopUp(animated, show, nullptr, hop::Vec2(0, 0));
        return static_cast<PanelPopUp*>(ui()->getPopUpUI(id));
    }

    hop::Layer* m_layer = nullptr;
    int m_touchesBelow = 0;
};

TEST_F(UIManagerTest, SecondAddOfAnIdDoesNothingSoOneHideLeavesNone) {
    ui()->addPopUp(BasePopUpUI::POPUP_PAUSE);
    // Kept to prove that the second add neither replaces the popup nor stacks another.
    BasePopUpUI* first = ui()->getPopUpUI(BasePopUpUI::POPUP_PAUSE);
    ui()->addPopUp(BasePopUpUI::POPUP_PAUSE);
    EXPECT_EQ(ui()->getPopUpStack().size(), 1u);
    EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::POPUP_PAUSE), first);
    ui()->showPopUp(false, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0, 0));
    // One hide must be enough: a duplicate entry would leave a second popup on the stack after it.
    ui()->hidePopUp(false, nullptr);
    EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::POPUP_PAUSE), nullptr);
    EXPECT_TRUE(ui()->getPopUpStack().empty());
    EXPECT_EQ(ui()->getPopUpLayer()->getChildrenCount(), 0u) << "the popup is removed from its layer";
    EXPECT_EQ(m_log.countEqual("showPopUp"), 1);
    EXPECT_EQ(m_log.countEqual("hidePopUp"), 1);
}

TEST_F(UIManagerTest, ShowingTheThirdHidesOnlyTheBottomMostAndClosingShowsItAgain) {
    PanelPopUp* start = open(BasePopUpUI::POPUP_START);
    EXPECT_TRUE(ui()->getPopUpLayer()->isVisible());
    PanelPopUp* shop = open(BasePopUpUI::POPUP_SHOP);
    // Two popups are already enough to hide the start panel.
    EXPECT_FALSE(start->isVisible()) << "opening the shop over the start panel hides the start panel";
    PanelPopUp* role = open(BasePopUpUI::POPUP_ROLE);
    ASSERT_TRUE(start && shop && role);
    EXPECT_FALSE(start->isVisible());
    EXPECT_TRUE(shop->isVisible()) << "the one just below the top stays";
    EXPECT_TRUE(role->isVisible());

    // The stack is again start and shop, as before the role popup opened, yet the start panel is
    // visible now: hiding the top popup brings the bottom-most back, and it stays so until another
    // show.
    ui()->hidePopUp(false, nullptr);
    EXPECT_TRUE(start->isVisible()) << "the bottom-most shows again";
    EXPECT_EQ(ui()->getPopUpStack().size(), 2u);
    ui()->hidePopUp(false, nullptr);
    EXPECT_EQ(ui()->getPopUpStack().size(), 1u);
    EXPECT_TRUE(start->isVisible());
    // The back of the stack is its top.
    EXPECT_EQ(ui()->getPopUpStack().back().get(), start);
}

TEST_F(UIManagerTest, NonAnimatedShowRunsItsCallbackOnTheNextFrame) {
    int called = 0;
    ui()->addPopUp(BasePopUpUI::POPUP_DEATH);
    // The last argument is where the content root rests once shown.
    ui()->showPopUp(false, BasePopUpUI::SHOW_FROM_TOP, [&] { ++called; }, hop::Vec2(10, 20));
    EXPECT_EQ(called, 0) << "not inside showPopUp";
    BasePopUpUI* death = ui()->getPopUpUI(BasePopUpUI::POPUP_DEATH);
    EXPECT_EQ(death->getContentRoot()->getPosition(), hop::Vec2(10, 20));
    stepFrames(1);
    EXPECT_EQ(called, 1);
    // More frames prove that the callback is used up after one run.
    stepFrames(5);
    EXPECT_EQ(called, 1);
}

TEST_F(UIManagerTest, AnimatedShowAndHideSlideTheWayTheyCame) {
    const hop::Size visible = director()->getVisibleSize();
    struct Case {
        BasePopUpUI::Popup_Show show;
        // The content root starts one full screen away on the side it comes from: (0, 1920) for
        // the top and (960, 0) for the right.
        hop::Vec2 start;
    } cases[] = {{BasePopUpUI::SHOW_FROM_TOP, hop::Vec2(0, visible.height)},
                 {BasePopUpUI::SHOW_FROM_RIGHT, hop::Vec2(visible.width, 0)}};
    for (const Case& c : cases) {
        int shown = 0, hidden = 0;
        ui()->addPopUp(BasePopUpUI::POPUP_SHOP);
        BasePopUpUI* shop = ui()->getPopUpUI(BasePopUpUI::POPUP_SHOP);
        ui()->showPopUp(true, c.show, [&] { ++shown; }, hop::Vec2(0, 0));
        EXPECT_EQ(shop->getContentRoot()->getPosition(), c.start);
        // The slide lasts half a second, so 0.25 s is midway and another 0.3 s is past the end, at
        // 0.55 s.
        stepSeconds(0.25f);
        EXPECT_EQ(shown, 0);
        stepSeconds(0.3f);
        EXPECT_EQ(shown, 1);
        EXPECT_NEAR(glm::length(shop->getContentRoot()->getPosition()), 0.0f, 0.01f);

        // The manager drops the popup when the slide-out ends. This retain keeps it alive so its
        // final state can be read, and the release below balances it.
        shop->retain();
        ui()->hidePopUp(true, [&] { ++hidden; });
        stepSeconds(0.25f);
        EXPECT_TRUE(shop->isShown()) << "still shown while it slides out";
        stepSeconds(0.3f);
        EXPECT_EQ(hidden, 1);
        EXPECT_FALSE(shop->isShown());
        // A finished hide clears the id and the parent and moves the content root back, so nothing
        // of the slide remains in the popup.
        EXPECT_EQ(shop->getPopUpId(), BasePopUpUI::POPUP_NONE);
        EXPECT_EQ(shop->getParent(), nullptr);
        EXPECT_EQ(shop->getContentRoot()->getPosition(), hop::Vec2(0, 0)) << "back at the show position";
        shop->release();
        EXPECT_TRUE(ui()->getPopUpStack().empty());
    }
}

TEST_F(UIManagerTest, ShownPopUpSwallowsEveryTouchAndOnlyTheStartPanelClosesOnOneOutside) {
    // Added but not shown: touches pass.
    ui()->addPopUp(BasePopUpUI::POPUP_PAUSE);
    // Being on the stack is not enough to block touches; the popup must be shown.
    tap(kOutside);
    EXPECT_EQ(m_touchesBelow, 1);
    ui()->showPopUp(false, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0, 0));
    tap(kOutside);
    tap(kPanelCentre);
    EXPECT_EQ(m_touchesBelow, 1) << "nothing under a shown popup hears the touch";
    // The pause popup takes the outside touch but stays open; the start panel below closes on the
    // same tap.
    EXPECT_NE(ui()->getPopUpUI(BasePopUpUI::POPUP_PAUSE), nullptr) << "a touch outside a not-blank popup does nothing";
    ui()->hidePopUp(false, nullptr);

    open(BasePopUpUI::POPUP_START);
    tap(kPanelCentre);
    EXPECT_NE(ui()->getPopUpUI(BasePopUpUI::POPUP_START), nullptr) << "a touch inside goes to its widgets";
    tap(kOutside);
    EXPECT_EQ(m_touchesBelow, 1);
    EXPECT_NE(ui()->getPopUpUI(BasePopUpUI::POPUP_START), nullptr) << "it slides out first";
    // Longer than the half-second slide, so the popup is off the stack by now.
    stepSeconds(0.6f);
    EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::POPUP_START), nullptr);
    tap(kOutside);
    EXPECT_EQ(m_touchesBelow, 2) << "once it is gone, touches pass again";
}

TEST_F(UIManagerTest, PopUpSwallowsTouchesWhileItSlidesOut) {
    open(BasePopUpUI::POPUP_GROUND_WIN, true);
    stepSeconds(0.6f);
    ui()->hidePopUp(true, nullptr);
    for (int i = 0; i < 4; ++i) {  // 20 frames of the 30 the slide lasts
        stepSeconds(0.05f);
        tap(kOutside);
    }
    EXPECT_EQ(m_touchesBelow, 0);
    EXPECT_FALSE(ui()->getPopUpStack().empty());
    // At 60 frames a second this is 12 more: 20 + 12 = 32, past the 30 of the slide.
    stepSeconds(0.2f);
    EXPECT_TRUE(ui()->getPopUpStack().empty());
    tap(kOutside);
    EXPECT_EQ(m_touchesBelow, 1);
}

TEST_F(UIManagerTest, SecondTapOnAClosingPopUpsButtonDoesNothing) {
    PanelPopUp* lose = open(BasePopUpUI::POPUP_GROUND_LOSE, true);
    stepSeconds(0.6f);
    // Needed because the popup is used again after the manager has let it go.
    lose->retain();
    lose->closeButton();
    stepSeconds(0.1f);
    // At 0.1 s the popup is still on the stack, so only the guard keeps this call from counting as
    // a second close.
    lose->closeButton();  // the second tap of a double tap, during the slide-out
    EXPECT_TRUE(lose->isHiding());
    stepSeconds(0.6f);
    EXPECT_EQ(lose->closes, 1);
    EXPECT_TRUE(ui()->getPopUpStack().empty());
    EXPECT_EQ(m_log.countEqual("hidePopUp"), 1);
    // A hide asked for again (a touch outside a start panel, a second close) does nothing either.
    lose->hidePopUp(true, nullptr);
    stepSeconds(0.6f);
    EXPECT_TRUE(ui()->getPopUpStack().empty());
    lose->release();
}

TEST_F(UIManagerTest, DoubleTapOnAClosingPopUpsButtonRunsItsHandlerOnce) {
    PanelPopUp* lose = open(BasePopUpUI::POPUP_GROUND_LOSE, true);
    stepSeconds(0.6f);
    lose->retain();
    // Real taps this time, through the button in the content root, where the test before called
    // the guarded handler directly.
    tap(kButton);
    tap(kButton);  // a frame later: the popup has only begun to slide away
    EXPECT_TRUE(lose->isHiding());
    stepSeconds(0.6f);
    EXPECT_EQ(lose->closes, 1);
    EXPECT_TRUE(ui()->getPopUpStack().empty());
    EXPECT_EQ(m_touchesBelow, 0) << "the button and the popup took both taps";
    lose->release();
}

TEST_F(UIManagerTest, IdsWithoutAClassCreateNothing) {
    // Registering null takes the class away; SetUp puts it back for the next test.
    ui()->registerPopUp(BasePopUpUI::POPUP_ROLE, nullptr);
    EXPECT_FALSE(ui()->hasPopUpClass(BasePopUpUI::POPUP_ROLE));
    ui()->addPopUp(BasePopUpUI::POPUP_ROLE);
    // A popup that cannot be made must not leave an empty entry on the stack.
    EXPECT_TRUE(ui()->getPopUpStack().empty());
    EXPECT_TRUE(m_log.contains("UIManager: no RolePopUpUI popup in this build"));
    EXPECT_EQ(ui()->createPopUp(BasePopUpUI::POPUP_NONE), nullptr);
    // Ids below the valid range give null, like POPUP_NONE, and are not used to look up a class.
    EXPECT_EQ(ui()->createPopUp(BasePopUpUI::PopUp_UI(-1)), nullptr);
    // Nothing on the stack: show, hide and the blank close do nothing.
    ui()->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0, 0));
    ui()->hidePopUp(true, nullptr);
    ui()->hideBlank();
    // The manager logs these words only when there is a popup to act on, so their absence shows
    // that the calls ended early.
    EXPECT_FALSE(m_log.contains("showPopUp"));
    EXPECT_FALSE(m_log.contains("hidePopUp"));
}

TEST_F(UIManagerTest, ScreensAreMadeByTheirClassesAndTheMazeHandsTheOthersBack) {
    // Counts how often each screen's maker runs, indexed by screen id, to tell a kept screen from
    // one made again.
    int made[3] = {0, 0, 0};
    for (int id = 0; id <= 2; ++id)
        ui()->registerScreen(UIManager::Game_UI(id), [&made, id] {
            ++made[id];
            return hop::Layer::create();
        });
    ui()->setGameUi(UIManager::GAME_UI_RUNNER);
    hop::Node* runner = ui()->getRunnerUI();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->getParent(), m_layer);
    EXPECT_TRUE(ui()->getInfoLayer()->isVisible());
    EXPECT_TRUE(ui()->getInfoLayer()->getCurrentLayer()->isVisible());

    // The maze is pushed above the run: its screen is made each time and not kept.
    ui()->setGameUi(UIManager::GAME_UI_GROUND);
    // The runner's screen is hidden, not removed, so the same node can be shown when the run comes
    // back.
    EXPECT_FALSE(runner->isVisible());
    EXPECT_EQ(made[UIManager::GAME_UI_GROUND], 1);
    EXPECT_FALSE(ui()->getInfoLayer()->getCurrentLayer()->isVisible()) << "no levels in the maze";
    EXPECT_EQ(ui()->getGameId(), UIManager::GAME_UI_GROUND);
    ui()->setGameUi(UIManager::GAME_UI_RUNNER);
    EXPECT_TRUE(runner->isVisible());
    // Still 1 after runner, maze, runner: the second visit did not call the maker.
    EXPECT_EQ(made[UIManager::GAME_UI_RUNNER], 1) << "the runner's screen is kept";

    ui()->setGameUi(UIManager::GAME_UI_MENU);
    EXPECT_FALSE(runner->isVisible());
    EXPECT_EQ(made[UIManager::GAME_UI_MENU], 1);

    // A screen without a class is logged and the manager goes on.
    ui()->destory();
    // With no maker registered, setGameUi below has to leave the menu screen null.
    ui()->registerScreen(UIManager::GAME_UI_MENU, nullptr);
    // destory left the manager without a parent layer, so init must run again before a mode is
    // set.
    ui()->init(m_layer);
    ui()->setGameUi(UIManager::GAME_UI_MENU);
    EXPECT_EQ(ui()->getMenuUI(), nullptr);
    EXPECT_TRUE(m_log.contains("UIManager: no MainUI screen in this build"));
}

TEST_F(UIManagerTest, InitMovesTheOverlaysAndDestroyForgetsTheMode) {
    open(BasePopUpUI::POPUP_PAUSE);
    // Used below only as an address to compare; the old info layer may no longer exist by then.
    hop::Node* oldInfo = ui()->getInfoLayer();
    hop::Layer* maze = hop::Layer::create();
    m_scene->addChild(maze);
    // init is called a second time with no destory between, and must itself clear the old layer's
    // overlays and stack.
    ui()->init(maze);
    EXPECT_EQ(ui()->getParent(), maze);
    EXPECT_EQ(ui()->getPopUpLayer()->getParent(), maze);
    EXPECT_FALSE(ui()->getPopUpLayer()->isVisible());
    EXPECT_EQ(ui()->getInfoLayer()->getParent(), maze);
    EXPECT_NE(ui()->getInfoLayer(), oldInfo);
    EXPECT_FALSE(ui()->getInfoLayer()->isVisible());
    EXPECT_EQ(m_layer->getChildrenCount(), 0u) << "the old overlays left the old layer";
    EXPECT_TRUE(ui()->getPopUpStack().empty()) << "the old layer's popups went with it";
    // A stale entry for this id would turn the add into a duplicate that does nothing, and the
    // check below would then find no popup.
    ui()->addPopUp(BasePopUpUI::POPUP_PAUSE);
    ASSERT_NE(ui()->getPopUpUI(BasePopUpUI::POPUP_PAUSE), nullptr) << "a new one of the same id can open";
    EXPECT_EQ(ui()->getPopUpUI(BasePopUpUI::POPUP_PAUSE)->getParent(), ui()->getPopUpLayer());

    ui()->destory();
    EXPECT_TRUE(ui()->getPopUpStack().empty());
    EXPECT_EQ(ui()->getParent(), nullptr);
    EXPECT_EQ(ui()->getInfoLayer(), nullptr);
    // showInfo must accept a missing info layer, which is the state destory leaves.
    ui()->showInfo(true, true);  // without an info layer: nothing
}

}  // namespace
