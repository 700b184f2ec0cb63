// The scenes the game can start by name (--scene NAME), and the one the logo scene hands over to.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hop {
class Scene;
}

/// Each mode registers its scene here when its classes exist (registerGameScenes() is the one
/// place). The logo scene hands over to the scene named by setNextAfterLogo(): the menu once there
/// is one, until then the home scene.
class SceneRegistry {
public:
    using Factory = std::function<hop::Scene*()>;

    static SceneRegistry& getInstance();

    /// Registers every scene of this build: "logo", "home" and those of the modes.
    static void registerGameScenes();

    /// Adds or replaces a scene factory (it returns an autoreleased scene or null).
    void registerScene(const std::string& name, Factory factory);
    bool hasScene(const std::string& name) const;
    /// A new scene of that name; null (logged with the names there are) for an unknown name or a
    /// factory that fails.
    hop::Scene* createScene(const std::string& name) const;
    std::vector<std::string> getNames() const;

    /// The scene after the logo; "home" unless a mode sets its own.
    void setNextAfterLogo(const std::string& name) { m_nextAfterLogo = name; }
    const std::string& getNextAfterLogo() const { return m_nextAfterLogo; }
    /// The scene after the logo, falling back to the home scene when that name cannot be made.
    hop::Scene* createNextAfterLogo() const;

private:
    SceneRegistry() = default;
    std::map<std::string, Factory> m_factories;
    std::string m_nextAfterLogo = "home";
};
