// The maze scene's layer: loads the maze sheet, plays the music, starts and stops the controller,
// and announces a level's outcome.
#pragma once

#include "maze/GameController.h"

#include "engine/core/Layer.h"

namespace hop {
class Scene;
}

class GameScene : public hop::Layer {
public:
    /// A scene holding one maze layer for a difficulty (the run's) or the stored progress (menu);
    /// null when the layer cannot be made.
    static hop::Scene* createScene(int difficulty, GameController::MAZE_MODE mode);
    static GameScene* create(int difficulty, GameController::MAZE_MODE mode);
    /// The maze started on its own (--scene maze, or after the logo until there is a menu): as if
    /// pushed from the menu, at the progress given by --level N (stored as the progress) or else
    /// the stored one. Reads the catalogue and the roster and loads the shared sheet, as the logo
    /// scene would have.
    static hop::Scene* createStartScene();
    ~GameScene() override;

    // Outcomes: each logs its name and dispatches its event without payload.
    static void gameWin();
    static void gameLose();
    static void gameRecordEnd();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    int getDifficulty() const { return m_difficulty; }
    GameController::MAZE_MODE getMazeMode() const { return m_mazeMode; }

protected:
    GameScene(int difficulty, GameController::MAZE_MODE mode) : m_difficulty(difficulty), m_mazeMode(mode) {}

private:
    int m_difficulty;
    GameController::MAZE_MODE m_mazeMode;
    int m_musicId = -1;
};
