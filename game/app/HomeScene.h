// The scene the logo hands over to while no mode registers its own: the title, the wallet and a
// greeting; a tap shows a toast, the back key leaves the app.
#pragma once

#include "engine/core/Layer.h"

namespace hop {
class Scene;
}

class HomeScene : public hop::Layer {
public:
    /// A scene with one home layer.
    static hop::Scene* createScene();
    static HomeScene* create();

    /// Builds the interface (the info layer with gold and hearts) each time it becomes active.
    void onEnter() override;
    void onExit() override;

protected:
    HomeScene() = default;
    bool init() override;
};
