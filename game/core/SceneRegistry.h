// The scenes the game can start by name (--scene NAME), and the one the logo scene hands over to.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hop {
class Scene;
}

/// The application registers every scene here (registerGameScenes() in app/ is the one place),
/// so a mode opens another by name without including it. The logo scene hands over to the scene
/// named by setNextAfterLogo(), falling back to the home scene.
class SceneRegistry {
public:
    using Factory = std::function<hop::Scene*()>;
    /// A scene made at a level (the maze a run opens at its checkpoint).
    using LevelFactory = std::function<hop::Scene*(int level)>;

    static SceneRegistry& getInstance();

    /// Adds or replaces a scene factory (it returns an autoreleased scene or null).
    void registerScene(const std::string& name, Factory factory);
    bool hasScene(const std::string& name) const;
    /// A new scene of that name; null (logged with the names there are) for an unknown name or a
    /// factory that fails.
    hop::Scene* createScene(const std::string& name) const;
    std::vector<std::string> getNames() const;

    /// Adds or replaces (null removes) a scene made at a level. These are opened by the game
    /// itself, not by --scene, and are not among getNames().
    void registerLevelScene(const std::string& name, LevelFactory factory);
    /// A new scene of that name at that level; null (logged) for an unknown name or a factory
    /// that fails.
    hop::Scene* createLevelScene(const std::string& name, int level) const;

    /// The scene after the logo (the application names it).
    void setNextAfterLogo(const std::string& name) { m_nextAfterLogo = name; }
    const std::string& getNextAfterLogo() const { return m_nextAfterLogo; }
    /// The scene after the logo; null (logged) when it cannot be made.
    hop::Scene* createNextAfterLogo() const;

private:
    SceneRegistry() = default;
    std::map<std::string, Factory> m_factories;
    std::map<std::string, LevelFactory> m_levelFactories;
    std::string m_nextAfterLogo;
};
