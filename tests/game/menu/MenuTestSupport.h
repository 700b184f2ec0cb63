// The menu scene running on a headless director: the roster loaded from the built catalogue, the
// shared sheet, the UI manager reset, and helpers to find and tap the menu's parts.
#pragma once

#include "tests/game/core/GameTestSupport.h"

#include "core/GameConstants.h"
#include "core/RoleManager.h"
#include "menu/MainUI.h"
#include "menu/MenuScene.h"
#include "menu/RoleItem.h"
#include "menu/RolePopUpUI.h"
#include "runner/Runner.h"
#include "ui/GameInfoUI.h"
#include "ui/ShopPopUpUI.h"
#include "ui/UIManager.h"

#include "engine/data/Value.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ListView.h"

#include <map>
#include <string>

namespace menutest {

class MenuTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ui()->destory();
        ui()->setGameUi(UIManager::GAME_UI_NONE);
        store().setString(KEY_USER_DEFAULT_ROLE_ID, "role_girl1");
        ASSERT_TRUE(RoleManager::getInstance()->init());
        ASSERT_TRUE(loadSheet("common_ui.plist"));
        dispatcher()->setCustomEventObserver([this](const std::string& name) { ++m_events[name]; });
    }
    void TearDown() override {
        dispatcher()->setCustomEventObserver(nullptr);
        ui()->destory();
        ui()->setGameUi(UIManager::GAME_UI_NONE);
        GameTest::TearDown();
    }

    /// Runs a new menu scene and steps its first frame.
    void startMenu() {
        hop::Scene* scene = MenuScene::createScene();
        ASSERT_NE(scene, nullptr);
        director()->replaceScene(scene);
        stepFrames(1);
        ASSERT_NE(menu(), nullptr);
    }
    static UIManager* ui() { return UIManager::getInstance(); }
    static MenuScene* menu() {
        hop::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<MenuScene*>(scene->getChildren().front());
    }
    static MainUI* mainUI() { return dynamic_cast<MainUI*>(ui()->getMenuUI()); }
    static RolePopUpUI* rolePopUp() { return dynamic_cast<RolePopUpUI*>(ui()->getPopUpUI(BasePopUpUI::POPUP_ROLE)); }
    static ShopPopUpUI* shop() { return dynamic_cast<ShopPopUpUI*>(ui()->getPopUpUI(BasePopUpUI::POPUP_SHOP)); }

    /// Where the centre of a node's content shows, in design coordinates.
    static hop::Vec2 centreOf(hop::Node* node) {
        const hop::Size size = node->getContentSize();
        const hop::Vec4 p = node->getNodeToWorldTransform() * hop::Vec4(size.width * 0.5f, size.height * 0.5f, 0, 1);
        return hop::Vec2(p.x, p.y);
    }
    void tapNode(hop::Node* node) { tap(centreOf(node)); }

    /// Opens the character popup the way the player does: the shop, then its character button.
    RolePopUpUI* openRolePopUp() {
        mainUI()->onShop();
        stepSeconds(0.6f);
        if (!shop() || !shop()->getRoleButton()) return nullptr;
        tapNode(shop()->getRoleButton());
        stepSeconds(0.6f);
        return rolePopUp();
    }
    /// Scrolls the list so that a role's tile is in view and taps it.
    void tapRole(const std::string& roleId) {
        RolePopUpUI* popup = rolePopUp();
        ASSERT_NE(popup, nullptr);
        RoleItem* item = popup->findItem(roleId);
        ASSERT_NE(item, nullptr) << roleId;
        hop::ListView* list = popup->getList();
        list->setScrollOffset(-(item->getPosition().x - item->getContentSize().width));
        tapNode(item);
    }

    int events(const std::string& name) const {
        auto it = m_events.find(name);
        return it == m_events.end() ? 0 : it->second;
    }
    void clearEvents() { m_events.clear(); }
    static int storedInt(const char* key) { return hop::parseLeadingInt(store().getString(key)); }

    std::map<std::string, int> m_events;  // custom events dispatched, by name
};

}  // namespace menutest
