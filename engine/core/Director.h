// Runs the frame loop: the scene stack, the scheduler and actions, the frame drawer, the autorelease drain.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Scene.h"
#include "engine/core/Types.h"

#include <functional>
#include <vector>

namespace hop {

class ActionManager;
class EventDispatcher;
class Scheduler;

/// The process-wide director. Only the top scene of the stack runs. Scene changes asked for at any
/// time take effect at the start of the next step(): the old scene leaves (onExitTransitionDidStart,
/// onExit, children first) before the new one enters (onEnter, onEnterTransitionDidFinish, parent
/// first). A scene covered by a push leaves without cleanup, so its timers, actions, updates and
/// listeners are paused until a pop uncovers it and it enters again. A replaced or popped scene is
/// cleaned up and released.
class Director {
public:
    /// The director, created on first use and never destroyed.
    static Director* getInstance();

    // ---- Scene stack -------------------------------------------------------------------------
    /// Starts with a scene; asserts and does nothing when a scene already runs or is null.
    void runWithScene(Scene* scene);
    /// Replaces the top scene (or starts with this one when the stack is empty).
    void replaceScene(Scene* scene);
    /// Covers the top scene with a new one.
    void pushScene(Scene* scene);
    /// Removes the top scene and uncovers the one below; with a single scene it only logs.
    void popScene();
    /// The scene that has entered and runs now (null before the first step).
    Scene* getRunningScene() const;
    /// The number of scenes on the stack, including a pending top.
    size_t getSceneCount() const { return m_stack.size(); }
    /// Whether a scene change waits for the next step.
    bool hasPendingScene() const;
    /// Leaves and releases every scene now (the running one's leave callbacks and cleanup run) and
    /// drops any pending change. For shutdown and tests.
    void end();

    // ---- Frame loop --------------------------------------------------------------------------
    /// One frame: the pending scene change, the scheduler (updates, timers, actions) by dt, the
    /// frame drawer, then the autorelease drain. Does nothing while the animation is stopped.
    void step(float dt);
    /// Stops the frame loop (the app went to the background): step() does nothing until started.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return m_animating; }
    /// Draws the running scene after the updates of each frame; set by the platform/render layer.
    void setFrameDrawer(std::function<void(Scene&)> drawer);
    /// Frames stepped since start (stopped frames not counted).
    uint64_t getTotalFrames() const { return m_totalFrames; }
    /// The dt of the last step.
    float getDeltaTime() const { return m_deltaTime; }
    /// Seconds between frames the platform loop aims for (1/60 by default).
    void setAnimationInterval(float seconds) { m_animationInterval = seconds; }
    float getAnimationInterval() const { return m_animationInterval; }

    // ---- Sizes -------------------------------------------------------------------------------
    /// The design resolution every layout is authored for (points).
    void setDesignSize(const Size& size);
    /// The design size.
    Size getWinSize() const { return m_designSize; }
    /// The part of the design area the screen shows (set by the platform from its fit policy);
    /// the whole design area unless set.
    void setVisibleRect(const Rect& rect);
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    /// The window or screen size in pixels.
    void setFrameSize(const Size& pixels) { m_frameSize = pixels; }
    Size getFrameSize() const { return m_frameSize; }

    // ---- Services ----------------------------------------------------------------------------
    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }

private:
    Director();
    void applyPendingScene();

    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    EventDispatcher* m_eventDispatcher;
    std::vector<RefPtr<Scene>> m_stack;  // bottom first; the back is the scene that runs next
    RefPtr<Scene> m_running;
    std::function<void(Scene&)> m_frameDrawer;
    bool m_animating = true;
    uint64_t m_totalFrames = 0;
    float m_deltaTime = 0.0f;
    float m_animationInterval = 1.0f / 60.0f;
    Size m_designSize{960.0f, 1920.0f};
    Rect m_visibleRect;
    bool m_visibleRectSet = false;
    Size m_frameSize{540.0f, 1080.0f};
};

}  // namespace hop
