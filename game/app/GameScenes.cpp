// The one place that knows every mode: each scene the game can make, by name.
#include "app/GameScenes.h"

#include "app/LogoScene.h"
#include "core/SceneRegistry.h"
#include "maze/GameController.h"
#include "maze/GameScene.h"
#include "menu/MenuScene.h"
#include "runner/MainScene.h"

void registerGameScenes() {
    SceneRegistry& registry = SceneRegistry::getInstance();
    registry.registerScene("logo", &LogoScene::createScene);
    registry.registerScene("maze", &GameScene::createStartScene);
    registry.registerScene("menu", &MenuScene::createScene);
    registry.registerScene("runner", &MainScene::createScene);
    // The run does not know the maze: it asks for this scene by name when its checkpoint is
    // reached, and the maze hands back to the run when the level is over.
    registry.registerLevelScene("checkpoint_maze",
                                [](int level) { return GameScene::createScene(level, GameController::MAZE_MODE_RUN); });
    registry.setNextAfterLogo("menu");
}
