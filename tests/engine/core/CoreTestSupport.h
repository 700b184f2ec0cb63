// Shared fixture of the core tests: a clean director with a running scene, stepped in 1/60 s frames.
#pragma once

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hop {
// The core only passes the render queue through; these tests never look inside it.
class RenderQueue {};
}  // namespace hop

namespace coretest {

constexpr float FRAME = 1.0f / 60.0f;

/// Adds to a node type a record of its lifecycle callbacks and its death, as "label:event".
template <typename Base>
class Logging : public Base {
public:
    void onEnter() override {
        add("enter");
        if (onEnterHook) onEnterHook();
    }
    void onEnterTransitionDidFinish() override { add("entered"); }
    void onExitTransitionDidStart() override { add("leaving"); }
    void onExit() override { add("exit"); }
    void cleanup() override {
        add("cleanup");
        Base::cleanup();
    }
    ~Logging() override { add("dead"); }

    std::string label;
    std::function<void()> onEnterHook;

protected:
    Logging(const std::string& name, std::vector<std::string>* log) : label(name), m_log(log) {}
    void add(const char* what) {
        if (m_log) m_log->push_back(label + ":" + what);
    }
    std::vector<std::string>* m_log;
};

/// A node that logs its lifecycle.
class Probe : public Logging<hop::Node> {
public:
    static Probe* create(const std::string& name, std::vector<std::string>* log) {
        auto* p = new Probe(name, log);
        p->autorelease();
        return p;
    }

protected:
    using Logging::Logging;
};

/// A scene that logs its lifecycle.
class ProbeScene : public Logging<hop::Scene> {
public:
    static ProbeScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* s = new ProbeScene(name, log);
        s->init();
        s->autorelease();
        return s;
    }

private:
    using Logging::Logging;
};

/// Starts every test from an empty director and leaves it empty.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        hop::Director* d = hop::Director::getInstance();
        d->end();
        d->startAnimation();
        d->setFrameDrawer(nullptr);
        d->getEventDispatcher()->removeAllEventListeners();
        hop::AutoreleasePool::getInstance().drain();
    }

    /// Runs a plain scene and steps once so it is the running scene.
    hop::Scene* runScene() {
        hop::Scene* scene = hop::Scene::create();
        director()->runWithScene(scene);
        director()->step(FRAME);
        return scene;
    }

    /// Lifecycle log of the probes; a member so it outlives the scenes torn down in TearDown.
    std::vector<std::string> log;

    static hop::Director* director() { return hop::Director::getInstance(); }
    static hop::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    static void stepFrames(int n) {
        for (int i = 0; i < n; ++i) director()->step(FRAME);
    }
};

}  // namespace coretest
