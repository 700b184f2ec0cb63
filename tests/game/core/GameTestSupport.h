// Shared fixtures of the game's unit tests: the built resources on the game's search paths, a
// store of its own, English, a clean director with a running scene, the log captured, and touches;
// and the scratch world the maze and runner fixtures build on.
#pragma once

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/data/DeviceLanguage.h"
#include "engine/data/FileUtils.h"
#include "engine/data/KeyValueStore.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace gametest {

constexpr float FRAME = 1.0f / 60.0f;

/// The folders the game searches, in its order.
inline const std::vector<std::string>& searchPaths() {
    static const std::vector<std::string> paths = {"Particle3D", "maps", "lang", "fonts", "music", "sounds",
                                                   "shaders", "particles", "textures", "models"};
    return paths;
}

/// What every game fixture has: the log captured (from the fixture's making; a set-up clears what
/// it logged itself before the test begins), a scratch folder of the test's own and frames stepped.
class CapturingTest : public ::testing::Test {
protected:
    static void stepFrames(int n) {
        for (int i = 0; i < n; ++i) hop::Director::getInstance()->step(FRAME);
    }
    static void stepSeconds(float seconds) { stepFrames(static_cast<int>(seconds / FRAME + 0.5f)); }

    hop::test::LogCapture m_log;
    hop::test::ScratchFolder m_scratch;
    const std::filesystem::path m_dir{m_scratch.path()};
};

class GameTest : public CapturingTest {
protected:
    void SetUp() override {
        hop::FileUtils::getInstance().setResourceRoot(HOP_RESOURCE_DIR);
        hop::FileUtils::getInstance().setSearchPaths(searchPaths());
        hop::FileUtils::getInstance().setWritablePath(m_dir.string());
        store().open((m_dir / "userdata.db").string());
        hop::setLanguageOverride(hop::Language::English);
        m_log.clear();
        resetDirector();
        hop::Director::getInstance()->setDesignSize(hop::Size(960, 1920));
        m_scene = hop::Scene::create();
        director()->runWithScene(m_scene);
        director()->step(FRAME);
    }
    void TearDown() override {
        resetDirector();
        store().close();
        hop::clearLanguageOverride();
    }

    static void resetDirector() {
        hop::Director* d = hop::Director::getInstance();
        d->end();
        d->startAnimation();
        d->getEventDispatcher()->removeAllEventListeners();
        hop::AutoreleasePool::getInstance().drain();
    }

    static hop::KeyValueStore& store() { return hop::KeyValueStore::getInstance(); }
    static hop::Director* director() { return hop::Director::getInstance(); }
    static hop::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }
    static bool loadSheet(const std::string& sheet) { return hop::SpriteFrameCache::getInstance().loadSheet(sheet); }

    /// A whole tap at a design point: down, one frame, up, one frame. Returns nothing; listeners see it.
    void tap(hop::Vec2 point) {
        touchDown(point);
        stepFrames(1);
        touchUp(point);
        stepFrames(1);
    }
    void touchDown(hop::Vec2 point) {
        m_touch = hop::RefPtr<hop::Touch>(hop::Touch::create(++m_touchId));
        m_touch->begin(hop::Vec2(point.x, 1920 - point.y), point);
        dispatcher()->dispatchTouchesBegan({m_touch.get()});
    }
    void touchUp(hop::Vec2 point) {
        if (!m_touch) return;
        m_touch->moveTo(hop::Vec2(point.x, 1920 - point.y), point);
        dispatcher()->dispatchTouchesEnded({m_touch.get()});
        m_touch = hop::RefPtr<hop::Touch>();
    }

    hop::Scene* m_scene = nullptr;  // held by the director
    hop::RefPtr<hop::Touch> m_touch;
    int m_touchId = 0;
};

/// What the maze and runner fixtures share: the test's scratch folder first on the search path (so
/// hand-made maps and catalogues are found by name), the store there, the log and the custom
/// events captured.
class ScratchWorldTest : public CapturingTest {
protected:
    static constexpr float kFrame = FRAME;

    /// Makes the scratch folder's "data" folder (the writable path), puts the scratch folder before
    /// the game's search paths and opens the store there.
    void openScratchWorld() {
        std::filesystem::create_directories(m_dir / "data");
        hop::FileUtils& files = hop::FileUtils::getInstance();
        files.setResourceRoot(HOP_RESOURCE_DIR);
        std::vector<std::string> paths = {m_dir.string()};
        paths.insert(paths.end(), searchPaths().begin(), searchPaths().end());
        files.setSearchPaths(paths);
        files.setWritablePath((m_dir / "data").string());
        hop::KeyValueStore::getInstance().open((m_dir / "data" / "userdata.db").string());
    }
    /// Every custom event from now on goes to m_events, by name.
    void captureEvents() {
        hop::Director::getInstance()->getEventDispatcher()->setCustomEventObserver(
            [this](const std::string& name) { m_events.push_back(name); });
    }
    /// Stops capturing the events and closes the store.
    void closeScratchWorld() {
        hop::Director::getInstance()->getEventDispatcher()->setCustomEventObserver(nullptr);
        hop::KeyValueStore::getInstance().close();
    }

    int countEvent(const std::string& name) const {
        return static_cast<int>(std::count(m_events.begin(), m_events.end(), name));
    }
    std::vector<std::string> m_events;
};

}  // namespace gametest
