// The runner scene's layer: loads the HUD's sheet, builds the run when it becomes active (or takes
// it up again on return from a maze level) and drives it every frame.
#pragma once

#include "engine/core/Layer.h"

namespace hop {
class Scene;
}

class MainScene : public hop::Layer {
public:
    /// A new scene holding one runner layer; null when the layer cannot be made.
    static hop::Scene* createScene();
    static MainScene* create();
    ~MainScene() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    MainScene() = default;
};
