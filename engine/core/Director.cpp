// Runs the frame loop: the scene stack, the scheduler and actions, the frame drawer, the autorelease drain.
#include "engine/core/Director.h"

#include "engine/core/ActionManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace hop {

Director* Director::getInstance() {
    // Never destroyed: nodes that die during static destruction still reach its services.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : m_scheduler(new Scheduler()),
      m_actionManager(new ActionManager()),
      m_eventDispatcher(new EventDispatcher()) {
    // The action manager is a scheduler target of its own: pausing all targets stops every action.
    ActionManager* actions = m_actionManager;
    m_scheduler->scheduleUpdate(actions, Scheduler::PRIORITY_SYSTEM, false,
                                [actions](float dt) { actions->update(dt); });
}

// ---- Scene stack -----------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    HOP_ASSERT(scene != nullptr, "Director::runWithScene: scene is null");
    HOP_ASSERT(m_stack.empty(), "Director::runWithScene: a scene is already running");
    if (!scene || !m_stack.empty()) return;
    m_stack.emplace_back(scene);
}

void Director::replaceScene(Scene* scene) {
    HOP_ASSERT(scene != nullptr, "Director::replaceScene: scene is null");
    if (!scene) return;
    if (m_stack.empty()) {
        m_stack.emplace_back(scene);
        return;
    }
    m_stack.back() = RefPtr<Scene>(scene);
}

void Director::pushScene(Scene* scene) {
    HOP_ASSERT(scene != nullptr, "Director::pushScene: scene is null");
    if (scene) m_stack.emplace_back(scene);
}

void Director::popScene() {
    if (m_stack.size() <= 1) {
        logWarning("Director: popScene with %zu scene(s) on the stack ignored", m_stack.size());
        return;
    }
    m_stack.pop_back();
}

Scene* Director::getRunningScene() const { return m_running.get(); }

bool Director::hasPendingScene() const { return !m_stack.empty() && m_stack.back() != m_running; }

void Director::applyPendingScene() {
    if (!hasPendingScene()) return;
    RefPtr<Scene> old = m_running;
    if (old) {
        old->exitTree();
        // A scene still on the stack was covered and will come back; any other one is gone.
        if (std::find(m_stack.begin(), m_stack.end(), old) == m_stack.end()) old->cleanup();
    }
    // The leave callbacks may have changed the stack again: take its top as it is now.
    m_running = m_stack.empty() ? RefPtr<Scene>() : m_stack.back();
    if (m_running) m_running->enterTree();
}

void Director::end() {
    RefPtr<Scene> old = m_running;
    m_running = RefPtr<Scene>();
    if (old && old->isRunning()) old->exitTree();
    if (old) old->cleanup();
    std::vector<RefPtr<Scene>> stack;
    stack.swap(m_stack);
    for (auto& scene : stack) {
        if (scene != old) scene->cleanup();
    }
}

// ---- Frame loop ------------------------------------------------------------------------------

void Director::step(float dt) {
    if (!m_animating) return;
    m_deltaTime = dt;
    ++m_totalFrames;
    applyPendingScene();
    m_scheduler->update(dt);
    if (m_frameDrawer && m_running) m_frameDrawer(*m_running);
    AutoreleasePool::getInstance().drain();
}

void Director::stopAnimation() { m_animating = false; }
void Director::startAnimation() { m_animating = true; }

void Director::setFrameDrawer(std::function<void(Scene&)> drawer) { m_frameDrawer = std::move(drawer); }

// ---- Sizes -----------------------------------------------------------------------------------

void Director::setDesignSize(const Size& size) { m_designSize = size; }

void Director::setVisibleRect(const Rect& rect) {
    m_visibleRect = rect;
    m_visibleRectSet = true;
}

Size Director::getVisibleSize() const { return m_visibleRectSet ? m_visibleRect.size : m_designSize; }

Vec2 Director::getVisibleOrigin() const { return m_visibleRectSet ? m_visibleRect.origin : Vec2(0.0f); }

}  // namespace hop
