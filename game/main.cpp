// Entry point of the game binary: until the game's own application lands, a title screen that
// exercises the window, the design resolution, sprite sheets, both label kinds and the input.
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/data/FileUtils.h"
#include "engine/platform/Application.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/LayerColor.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrameCache.h"
#include "engine/scene2d/TextLabel.h"

#include <string>

namespace {

class TitleApplication : public hop::Application {
public:
    bool onLaunch() override {
        hop::FileUtils::getInstance().setSearchPaths({"Particle3D", "maps", "lang", "fonts", "music", "sounds",
                                                      "shaders", "particles", "textures", "models"});
        hop::Director* director = hop::Director::getInstance();
        hop::Size size = director->getVisibleSize();
        hop::Scene* scene = hop::Scene::create();
        scene->addChild(hop::LayerColor::create(hop::Color4B(90, 170, 230, 255)));

        hop::TextLabel* title = hop::TextLabel::create("Hopstone", 120.0f);
        if (title) {
            title->setPosition(size.width * 0.5f, size.height * 0.7f);
            scene->addChild(title);
        }
        if (hop::SpriteFrameCache::getInstance().loadSheet("common_ui.plist")) {
            if (hop::Sprite* gold = hop::Sprite::createWithSpriteFrameName("ui_gold.png")) {
                gold->setScale(size.width / 640.0f);
                gold->setPosition(size.width * 0.4f, size.height * 0.5f);
                scene->addChild(gold);
            }
        }
        m_taps = hop::BitmapLabel::create("number_en.fnt", "0");
        if (m_taps) {
            m_taps->setScale(size.width / 640.0f);
            m_taps->setPosition(size.width * 0.55f, size.height * 0.5f);
            scene->addChild(m_taps);
        }
        auto* listener = hop::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](hop::Touch*, hop::Event*) { return true; };
        listener->onTouchEnded = [this](hop::Touch* touch, hop::Event*) {
            ++m_tapCount;
            hop::log("title: tap %d at (%.0f, %.0f)", m_tapCount, touch->getLocation().x, touch->getLocation().y);
            if (m_taps) m_taps->setString(std::to_string(m_tapCount));
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
        auto* keys = hop::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](hop::KeyCode code, hop::Event*) {
            if (code == hop::KeyCode::Back) {
                hop::log("title: back key");
                quit(0);
            }
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        director->runWithScene(scene);
        hop::log("title: launched");
        return true;
    }

    void onEnterBackground() override {
        hop::log("title: background");
        hop::Director::getInstance()->stopAnimation();
    }

    void onEnterForeground() override {
        hop::log("title: foreground");
        hop::Director::getInstance()->startAnimation();
    }

private:
    hop::BitmapLabel* m_taps = nullptr;  // owned by the scene, which lives as long as the app
    int m_tapCount = 0;
};

}  // namespace

int main(int argc, char** argv) {
    TitleApplication app;
    return app.run(argc, argv);
}
