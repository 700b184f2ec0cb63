// Sets up one visit of the maze scene (camera, lights, star field, curtain, HUD) and each
// level's sky and board; chooses the level, computes rewards and performs the transitions.
#pragma once

#include "engine/core/RefCounted.h"

namespace hop {
class Camera;
class LayerColor;
class Node;
class SkyBox;
}  // namespace hop

class GroundLayer;

class GameController : public hop::RefCounted {
public:
    /// Where the maze was started from.
    enum MAZE_MODE {
        MAZE_MODE_RUN = 0,   ///< from a run: a level near the run's difficulty, paid in gold and a heart
        MAZE_MODE_MENU = 1,  ///< from the menu: the stored progress, advanced by a win
    };

    /// The controller, created on first use and never destroyed.
    static GameController* getInstance();

    /// Builds the visit in the scene layer: curtain, camera, HUD, the first level, star field
    /// and lights; false when a part of it cannot be made (what was built stays).
    bool init(hop::Node* sceneLayer, int difficulty, MAZE_MODE mode);
    /// A level drawn near the difficulty: itself 0.5, the next 0.2, the three after 0.1 each.
    int randomLevel();
    /// Replaces the sky and the board with those of a level and aims the camera at it.
    void createMap(bool playing, int level);
    /// Fades to white, builds the level behind the curtain, fades back.
    void changeToMap(bool playing, int level);
    /// Builds the level on show again at once, for real and for nothing (a replay's price is no
    /// longer owed).
    void restartLevel();
    /// From the level select: plays a level up to the progress (behind the curtain); the HUD hears
    /// "MAZE_CHANAGE_LEVEL". Out-of-range levels are kept within the catalogue.
    void playLevel(int level);
    /// The level a menu visit has reached: the stored progress within the catalogue.
    int getReachedLevel() const;
    /// Whether the board level pays as it should: from a run always; from the menu only the
    /// level reached (an earlier level played again pays no pick-ups and moves no progress).
    bool isPayingLevel(int level) const;
    /// The stars of the last win (1..3), 0 before one.
    int getLastStars() const { return m_lastStars; }
    void setLastStars(int stars) { m_lastStars = stars; }

    // Leaving: fade to white, then pop the maze scene (to the run or to the menu).
    void switchToRainbowRun();
    void switchToMenu();
    void switchToMainScene();
    void switchToMenuScene();

    // The help replay is paid when it shows something: its price is owed when it is bought and
    // taken once its first step plays; a record that plays nothing costs nothing.
    /// Builds the level as a help replay that owes `price` gold.
    void startPaidReplay(int level, int price);
    /// The replay's first step played: the owed price is taken (once), "GOLD_CHANGE" follows.
    void onReplayStarted();
    /// The replay could not play its first step: nothing is owed any more; a toast says so.
    void onReplayUnavailable();
    int getOwedReplayPrice() const { return m_owedReplayPrice; }

    /// Gold paid for a run's maze win: a = int(n * n * 0.3) rounded down to tens, plus 4n + 10.
    int getCurrentGoldReward();
    int getCurrentHeartReward() const { return 1; }
    int getCurrentLevel() const { return m_currentLevel; }
    /// The level of the board on show, or being built behind the curtain (what the HUD names).
    int getBoardLevel() const { return m_boardLevel; }
    int getDifficultLevel() const { return m_difficulty; }
    MAZE_MODE getMazeMode() const { return m_mazeMode; }
    void update(float dt);
    /// The end of the visit: the scene layer is emptied and every reference forgotten.
    void destroy();

    // The current visit's parts (null outside a visit).
    hop::Node* getSceneLayer() const { return m_sceneLayer; }
    GroundLayer* getGroundLayer() const { return m_groundLayer; }
    hop::Camera* getCamera() const { return m_camera; }
    hop::SkyBox* getSkyBox() const { return m_skyBox; }
    hop::LayerColor* getCurtain() const { return m_curtain; }

private:
    GameController() = default;
    void popMazeScene();

    // Children of the scene layer, cleared by destroy() before the layer goes.
    hop::Node* m_sceneLayer = nullptr;
    hop::SkyBox* m_skyBox = nullptr;
    GroundLayer* m_groundLayer = nullptr;
    hop::Camera* m_camera = nullptr;
    MAZE_MODE m_mazeMode = MAZE_MODE_MENU;
    hop::LayerColor* m_curtain = nullptr;
    int m_currentLevel = 0;
    int m_boardLevel = 0;
    int m_owedReplayPrice = 0;
    int m_lastStars = 0;
    int m_difficulty = 0;
};
