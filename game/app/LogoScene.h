// The first scene: the logo fades in while the models, catalogues and shared sheet load, then
// the screen fades to white and the next scene takes over.
#pragma once

#include "engine/core/Layer.h"

#include <functional>

namespace hop {
class LayerColor;
class Scene;
class Sprite;
}  // namespace hop

class LogoScene : public hop::Layer {
public:
    /// The models whose data the logo scene loads into the cache, in this order.
    static const char* const kPreloadModels[12];

    /// A scene with one logo layer; null when the layer cannot be made.
    static hop::Scene* createScene();
    /// Null when "logo.png" cannot be loaded.
    static LogoScene* create();

    /// Runs once when the logo has faded in: the loading of loadSharedData(), with the fade to
    /// white started between the catalogues and the shared sheet.
    void precache();
    /// What every scene relies on: the models' data in the cache, the pattern, level and character
    /// catalogues, then (after `betweenCataloguesAndSheet`, if given) the shared sheet
    /// "common_ui.plist". A failed catalogue is only logged. A scene started directly (--scene)
    /// gets the same.
    static void loadSharedData(const std::function<void()>& betweenCataloguesAndSheet = nullptr);
    /// Hides the logo and replaces the running scene with the next one (the screen is white).
    void endcache();

    hop::Sprite* getLogo() const { return m_logo; }
    hop::LayerColor* getWhiteCover() const { return m_white; }

protected:
    LogoScene() = default;
    bool init() override;

private:
    hop::Sprite* m_logo = nullptr;       // child of this layer
    hop::LayerColor* m_white = nullptr;  // child of this layer, above the logo
};
