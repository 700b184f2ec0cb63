// Shared fixture of the runner HUD tests: the game fixture with the runner's sheets, the UI manager
// on a host layer with the runner's classes, the custom events dispatched, and the sounds played.
#pragma once

#include "runner/GameUI.h"
#include "ui/BasePopUpUI.h"
#include "ui/UIManager.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Layer.h"
#include "engine/core/Scheduler.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrameCache.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace hudtest {

class HudTest : public gametest::GameTest {
protected:
    static void SetUpTestSuite() {
        // The dummy driver mixes in real time with no sound card: played ids stay live a while.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void SetUp() override {
        GameTest::SetUp();
        for (const char* sheet : {"common_ui.plist", "game_ui.plist", "main_ui.plist"}) ASSERT_TRUE(loadSheet(sheet));
        ASSERT_TRUE(hop::AudioPlayer::getInstance().open()) << "the dummy audio driver must open";
        hop::AudioPlayer::getInstance().setEnable(true);
        ui()->destory();
        ui()->setGameUi(UIManager::GAME_UI_NONE);
        GameUI::registerClasses();
        GameUI::setDeadCount(0);
        m_host = hop::Layer::create();
        m_scene->addChild(m_host);
        ui()->init(m_host);
        dispatcher()->setCustomEventObserver([this](const std::string& name) { m_events.push_back(name); });
    }

    void TearDown() override {
        // Nothing frozen may outlive a test: the action manager and scheduler are the director's.
        if (GameUI* hud = this->hud()) hud->setResume();
        director()->getScheduler()->resumeTargets({director()->getActionManager()});
        dispatcher()->setCustomEventObserver(nullptr);
        ui()->destory();
        ui()->setGameUi(UIManager::GAME_UI_NONE);
        GameUI::setDeadCount(0);
        hop::AudioPlayer::getInstance().stopAll();
        GameTest::TearDown();
    }

    static UIManager* ui() { return UIManager::getInstance(); }
    static GameUI* hud() { return static_cast<GameUI*>(ui()->getRunnerUI()); }

    /// The runner screen as the run controller makes it.
    GameUI* startHud() {
        ui()->setGameUi(UIManager::GAME_UI_RUNNER);
        stepFrames(1);
        return hud();
    }

    int countEvent(const std::string& name) const {
        return static_cast<int>(std::count(m_events.begin(), m_events.end(), name));
    }
    /// The events from the first `first` on, in order.
    std::vector<std::string> eventsFrom(size_t first) const {
        return std::vector<std::string>(m_events.begin() + std::min(first, m_events.size()), m_events.end());
    }

    /// Whether a sprite shows the named frame of the loaded sheets.
    static bool showsFrame(hop::Sprite* sprite, const std::string& frame) {
        return sprite && sprite->getSpriteFrame() == hop::SpriteFrameCache::getInstance().findFrame(frame);
    }

    /// The world point at the middle of a node's content.
    static hop::Vec2 centreOf(const hop::Node* node) {
        const hop::Size size = node->getContentSize();
        return node->convertToWorldSpace(hop::Vec2(size.width * 0.5f, size.height * 0.5f));
    }

    /// Marks the audio ids handed out so far; soundsSince() names the files played after it.
    static int markSounds() { return hop::AudioPlayer::getInstance().play("btnclick.wav", false, 0.0f); }
    static std::vector<std::string> soundsSince(int mark) {
        hop::AudioPlayer& audio = hop::AudioPlayer::getInstance();
        const int end = audio.play("btnclick.wav", false, 0.0f);
        std::vector<std::string> files;
        for (int id = mark + 1; id < end; ++id) files.push_back(audio.getFile(id));
        return files;
    }

    hop::Layer* m_host = nullptr;  // held by the scene
    std::vector<std::string> m_events;
};

}  // namespace hudtest
