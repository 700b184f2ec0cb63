// The scenes the game can start by name (--scene NAME), and the one the logo scene hands over to.
#include "core/SceneRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

// A null factory takes the name out.
template <typename Factories, typename Factory>
void putOrErase(Factories& factories, const std::string& name, Factory factory) {
    // An empty std::function tests false here and is never stored, so createScene and
    // createLevelScene can call what they find without checking it first.
    if (factory) {
        factories[name] = std::move(factory);
    } else {
        factories.erase(name);
    }
}

}  // namespace

SceneRegistry& SceneRegistry::getInstance() {
    // Built on the first call, so code that registers scenes needs no set-up before it.
    static SceneRegistry registry;
    return registry;
}

void SceneRegistry::registerScene(const std::string& name, Factory factory) {
    putOrErase(m_factories, name, std::move(factory));
}

bool SceneRegistry::hasScene(const std::string& name) const { return m_factories.count(name) > 0; }

std::vector<std::string> SceneRegistry::getNames() const {
    std::vector<std::string> names;
    // std::map walks its keys in sorted order, so the names come out alphabetically whatever the
    // order of registration.
    for (const auto& entry : m_factories) names.push_back(entry.first);
    return names;
}

hop::Scene* SceneRegistry::createScene(const std::string& name) const {
    auto it = m_factories.find(name);
    if (it == m_factories.end()) {
        std::string known;
        // The separator goes in front of every name but the first: "home" and "logo" give "home,
        // logo".
        for (const auto& entry : m_factories) known += (known.empty() ? "" : ", ") + entry.first;
        hop::log("SceneRegistry: no scene [%s] (there are: %s)", name.c_str(), known.c_str());
        return nullptr;
    }
    // The factory runs on each call and nothing is kept here, so asking twice for one name runs it
    // twice.
    hop::Scene* scene = it->second();
    if (!scene) hop::log("SceneRegistry: the scene [%s] could not be made", name.c_str());
    return scene;
}

void SceneRegistry::registerLevelScene(const std::string& name, LevelFactory factory) {
    putOrErase(m_levelFactories, name, std::move(factory));
}

// Level factories have a map of their own, so one name can stand in both maps without either entry
// replacing the other.
hop::Scene* SceneRegistry::createLevelScene(const std::string& name, int level) const {
    auto it = m_levelFactories.find(name);
    if (it == m_levelFactories.end()) {
        hop::log("SceneRegistry: no level scene [%s]", name.c_str());
        return nullptr;
    }
    hop::Scene* scene = it->second(level);
    if (!scene) hop::log("SceneRegistry: the scene [%s] at level %d could not be made", name.c_str(), level);
    return scene;
}

hop::Scene* SceneRegistry::createNextAfterLogo() const {
    // The name is looked up at the hand-over, not when it is set, so setNextAfterLogo() may run
    // before that scene is registered.
    return createScene(m_nextAfterLogo);
}
