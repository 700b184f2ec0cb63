// Every screen and popup of the game, in both languages, with the widest numbers the store holds
// (gold 999,999, hearts 99, level 99): no label or picture crosses its panel's inner edge, runs
// into another label or leaves the screen. Headless: the node tree is read, nothing is drawn.
#include "LayoutCheck.h"
#include "ScenarioHarness.h"

#include "app/GameApplication.h"
#include "core/GameConstants.h"
#include "menu/MainUI.h"
#include "menu/MenuScene.h"
#include "menu/RoleItem.h"
#include "menu/RolePopUpUI.h"
#include "runner/RunController.h"
#include "ui/BasePopUpUI.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ListView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

MainUI* mainUI() { return dynamic_cast<MainUI*>(UIManager::getInstance()->getMenuUI()); }

hop::Vec2 centreOf(hop::Node* node) {
    const hop::Size size = node->getContentSize();
    const hop::Vec4 p = node->getNodeToWorldTransform() * hop::Vec4(size.width * 0.5f, size.height * 0.5f, 0, 1);
    return hop::Vec2(p.x, p.y);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

class LayoutCheckTest : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { m_harness.reset(); }

    const std::string lang() const { return GetParam(); }

    /// Boots the game in the language of the case with the widest wallet and levels, plus `extra`.
    bool boot(const std::string& name, std::vector<std::string> extra, int maxLevel = 99) {
        m_harness = std::make_unique<hop::ScenarioHarness>(m_app, name + "-" + lang());
        // A returning player: the first launch's reset would empty the wallet and the levels.
        std::vector<std::string> arguments = {"--lang", lang(), "--seed", "3",
                                              "--set", std::string(GameApplication::kFirstLaunchKey) + "=true",
                                              "--set", std::string(KEY_USER_GOLD_NUM) + "=999999",
                                              "--set", std::string(KEY_USER_HEART_NUM) + "=99",
                                              "--set", std::string(KEY_USER_MAZE_LEVEL) + "=99",
                                              "--set", std::string(KEY_MAX_REACH_DIFFICULT_LEVEL) + "=" + std::to_string(maxLevel),
                                              "--set", std::string(KEY_LAST_REACH_DIFFICULT_LEVEL) + "=" + std::to_string(maxLevel)};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return m_harness->boot(arguments);
    }

    /// The layout of what shows now; every fault is one line of the failure.
    void expectClean(const std::string& what) {
        const std::vector<std::string> faults = layoutcheck::check(what + " (" + lang() + ")");
        EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults:" << joined(faults);
    }

    /// Opens a popup of the mode as its opener does and lets its slide end.
    void openPopUp(BasePopUpUI::PopUp_UI id) {
        UIManager* ui = UIManager::getInstance();
        ui->addPopUp(id);
        ui->showPopUp(true, BasePopUpUI::SHOW_FROM_TOP, nullptr, hop::Vec2(0.0f, 0.0f));
        m_harness->stepSeconds(1.0f);
    }
    void closePopUps() {
        UIManager* ui = UIManager::getInstance();
        while (!ui->getPopUpStack().empty()) ui->removePopUp(false, ui->getPopUpStack().back().get());
        m_harness->stepSeconds(0.3f);
    }

    GameApplication m_app;
    std::unique_ptr<hop::ScenarioHarness> m_harness;
};

TEST_P(LayoutCheckTest, MenuShopCharacterListAndStartPanel) {
    ASSERT_TRUE(boot("layout-menu", {}));
    for (int i = 0; i < 900 && !(mainUI() && mainUI()->getMazeButton()->isTouchEnabled()); ++i) {
        m_harness->stepFrames(1);
    }
    ASSERT_TRUE(mainUI() && mainUI()->getMazeButton()->isTouchEnabled());
    m_harness->stepSeconds(4.0f);  // the intro ribbon has flown
    expectClean("menu");

    mainUI()->onShop();
    m_harness->stepSeconds(1.0f);
    auto* shop = dynamic_cast<ShopPopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_SHOP));
    ASSERT_NE(shop, nullptr);
    expectClean("shop");
    shop->onBuyHeart();
    m_harness->stepSeconds(1.0f);
    expectClean("shop, heart page");
    shop->onBackShop();
    m_harness->stepSeconds(1.0f);
    ASSERT_NE(shop->getRoleButton(), nullptr);
    m_harness->tap(centreOf(shop->getRoleButton()));
    m_harness->stepSeconds(1.0f);
    ASSERT_NE(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_ROLE), nullptr);
    expectClean("character list");
    auto* roles = dynamic_cast<RolePopUpUI*>(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_ROLE));
    ASSERT_NE(roles, nullptr);
    // Every tile in view once, with its name and the preview's frame: no name reaches a neighbour.
    for (hop::Widget* widget : roles->getList()->getItems()) {
        auto* item = static_cast<RoleItem*>(widget);
        roles->getList()->setScrollOffset(-(item->getPosition().x - item->getContentSize().width));
        roles->markPreviewed(item);
        m_harness->stepFrames(1);
        expectClean("character list at " + item->getRoleId());
    }
    roles->onHideShowLockCall(3500);  // the dearest character chosen: its price on the unlock button
    m_harness->stepSeconds(1.0f);
    expectClean("character list, unlock");
    closePopUps();

    mainUI()->onPlayRainbowGame();  // a returning player is asked where to start
    m_harness->stepSeconds(1.0f);
    ASSERT_NE(UIManager::getInstance()->getPopUpUI(BasePopUpUI::POPUP_START), nullptr);
    expectClean("start panel");
}

TEST_P(LayoutCheckTest, RunnerHudPauseCountDownAndDeath) {
    ASSERT_TRUE(boot("layout-runner", {"--scene", "runner"}));
    for (int i = 0; i < 600 && RunController::getInstance()->getGameState() != RunController::GAME_STATE_RUNNING; ++i) {
        m_harness->stepFrames(1);
    }
    m_harness->stepSeconds(1.0f);
    expectClean("runner HUD");
    openPopUp(BasePopUpUI::POPUP_PAUSE);
    expectClean("pause");
    closePopUps();
    openPopUp(BasePopUpUI::POPUP_DEATH);
    expectClean("death");
}

TEST_P(LayoutCheckTest, RunnerHelpAndCountDown) {
    ASSERT_TRUE(boot("layout-runner-help", {"--scene", "runner"}, 0));  // a new player gets the help
    m_harness->stepSeconds(2.5f);
    expectClean("runner help");
    m_harness->tap(hop::Vec2(480.0f, 900.0f));
    m_harness->stepSeconds(1.0f);
    m_harness->tap(hop::Vec2(864.0f, 1790.0f));  // pause
    m_harness->stepSeconds(1.0f);
    m_harness->tap(hop::Vec2(711.0f, 924.0f));  // continue: the count-down
    m_harness->stepSeconds(0.3f);
    expectClean("count-down");
}

TEST_P(LayoutCheckTest, MazeRulesHudAndEveryMazePopUp) {
    ASSERT_TRUE(boot("layout-maze", {"--scene", "maze"}));
    m_harness->stepSeconds(3.5f);
    expectClean("maze rules");
    m_harness->tap(hop::Vec2(480.0f, 300.0f));
    m_harness->stepSeconds(1.0f);
    expectClean("maze HUD");
    const std::pair<BasePopUpUI::PopUp_UI, const char*> popups[] = {
        {BasePopUpUI::POPUP_GROUND_WIN, "maze win"},
        {BasePopUpUI::POPUP_GROUND_LOSE, "maze lose"},
        {BasePopUpUI::POPUP_GROUND_RECORD, "maze help replay"},
        {BasePopUpUI::POPUP_GROUND_GIVEUP, "maze give up"},
    };
    for (const auto& [id, name] : popups) {
        openPopUp(id);
        expectClean(name);
        closePopUps();
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LayoutCheckTest, ::testing::Values("en", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
