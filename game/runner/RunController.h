// The controller of the runner mode: builds a run in the runner scene (flash, sky, clouds,
// terrain, runner, camera, lights, HUD, music), holds its game state and difficulty levels, moves
// the camera after each landing, goes into a maze level at a checkpoint and back, revives the
// runner, runs the rainbow mode, the clouds and the explosions, and tears the run down.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

#include <array>

namespace hop {
class AmbientLight;
class Camera;
class DirectionalLight;
class LayerColor;
class Model;
class Node;
}  // namespace hop

class RibbonTrail;
class Runner;
class TerrainLayer;

class RunController : public hop::RefCounted {
public:
    enum RunnerGameState {
        GAME_STATE_RUNNING = 0,  ///< touches become jumps
        GAME_STATE_STOPPED = 1,  ///< the run is being built or the runner fades out toward a maze level
        GAME_STATE_LOST = 2,     ///< the runner fell or died; "RUNNER_LOSE" was sent
    };

    /// The controller, created on first use and never destroyed. Its node references are valid
    /// only while a runner scene is active.
    static RunController* getInstance();

    // ---- The run ----------------------------------------------------------------------------
    /// Builds a run in the runner scene's layer; false when the host is null or the flash layer,
    /// sky, clouds, terrain layer, runner or camera cannot be made (what was built stays until
    /// destroy()).
    bool init(hop::Node* host);
    /// Takes the run up again on return from a maze level.
    void reset();
    /// Brings a dead or fallen runner back where it was, in rainbow mode.
    void revive();
    /// Per frame, from the runner scene: terrain, rainbow, runner, end of the rainbow.
    void update(float dt);
    /// Ends the run: music and speed-up sound stopped, HUD torn down, the host emptied and every
    /// node reference forgotten.
    void destroy();
    /// The host layer is being destroyed without destroy() (the app ended while a maze level was
    /// pushed above the run): sounds stop, the terrain layer is emptied and every reference is
    /// forgotten.
    void onHostGone(hop::Node* host);

    /// Stores the state; entering GAME_STATE_LOST logs "gameOver" and sends "RUNNER_LOSE". The
    /// current state changes nothing.
    void setGameState(RunnerGameState state);
    RunnerGameState getGameState() const { return m_gameState; }

    // ---- Difficulty levels (stored as integer text) -------------------------------------------
    /// Reads "LastReachDifficultLevel".
    int getDifficultLevel();
    /// Stores the current level and raises the stored maximum when it is below.
    void setDifficultLevel(int level);
    /// Reads "MaxReachDifficultLevel".
    int getMaxDifficultLevel();
    void setMaxDifficultLevel(int level);
    /// The current level read when the run was built.
    int getInitDifficultLevel() const { return m_initDifficultLevel; }

    /// Glides the camera after the runner's z (0.4 s, sine-out), never sideways; moves the clouds
    /// on while the camera lags behind a forward hop.
    void cameraTrackPlayer();

    // ---- Maze levels and the menu -------------------------------------------------------------
    /// Fades to white, then switchToGameScene().
    void switchToVellox();
    /// Pushes a maze level near the current difficulty above the runner scene.
    void switchToGameScene();
    /// Fades to white, then switchToMenuScene().
    void switchToMenu();
    /// Replaces the running scene with the menu (the home scene until a menu is registered).
    void switchToMenuScene();
    /// Whether a maze level pushed from the run is showing.
    bool isInVellox() const { return m_inVellox; }

    // ---- References of the run (null outside a run) ------------------------------------------
    hop::Node* getHostLayer() const { return m_host; }
    TerrainLayer* getTerrainLayer() const { return m_terrainLayer; }
    Runner* getMainPlayer() const { return m_runner; }
    hop::Camera* getMainCamera() const { return m_camera; }
    hop::LayerColor* getFlashLayer() const { return m_flashLayer; }
    hop::Model* getCloud(int index) const { return index >= 0 && index < 3 ? m_clouds[index] : nullptr; }
    RibbonTrail* getRainbow() const { return m_rainbow; }
    hop::AmbientLight* getTintLight() const { return m_tintLight; }
    bool isRainbowShown() const { return m_rainbowShown; }
    int getBgMusicId() const { return m_bgMusicId; }
    int getSpeedUpSoundId() const { return m_speedUpSoundId; }

    // ---- Scenery and rainbow mode ------------------------------------------------------------
    /// The three clouds, 200 apart below the track; false when one cannot be made.
    bool initCloud();
    /// The cloud leapfrog after a forward hop.
    void updateCloud();
    /// Starts rainbow mode from the skill button: only with the rainbow off, and the runner idle
    /// and not sped up.
    void showRainbow();
    /// Starts rainbow mode on a revive (the runner is already sped up).
    void showReviveRainbow();
    /// Removes the rainbow, ends the speed-up and brings the music back.
    void hideRainbow();
    /// Ends rainbow mode once the rainbow is 3000 behind the runner.
    void checkRainbowIsShowOrHide();
    /// Colour i (0 ... 6: red, orange, yellow, green, cyan, blue, purple) of the run; any other
    /// index is reported through the assertion and gives colour 7.
    hop::Color3B getRandomColorByIndex(int index) const;
    /// An explosion where the runner is; the runner becomes invisible.
    void addPlayerExplosion();
    /// An explosion at a world point (a smashed bird or plane).
    void addDecoratorExplosion(const hop::Vec3& position);
    /// Pauses the music and loops the speed-up sound.
    void pauseBgMusic();
    /// Stops the speed-up sound and resumes the music.
    void resumeBgMusic();

private:
    RunController() = default;
    /// The run's eight colours (seven rainbow colours and a spare).
    void initColors();
    /// The rainbow's node and sweep, shared by both ways of starting it.
    void startRainbow();
    void addExplosion(const hop::Vec3& position);
    /// Where the camera stands for the runner's current z.
    hop::Vec3 getCameraPosition() const;
    /// Forgets every node of the run and the run's flags.
    void forgetRun();
    /// Stops the music and the speed-up loop of the run and turns the rainbow flag off.
    void stopRunSounds();
    /// Takes the rainbow node off its band and out of the world, if there is one.
    void removeRainbowNode();

    // Children of the host (or of the terrain layer), forgotten by destroy().
    hop::Node* m_host = nullptr;
    TerrainLayer* m_terrainLayer = nullptr;
    hop::Camera* m_camera = nullptr;
    Runner* m_runner = nullptr;
    std::array<hop::Model*, 3> m_clouds{};
    int m_initDifficultLevel = 0;
    int m_currentDifficultLevel = 0;
    int m_maxDifficultLevel = 0;
    hop::LayerColor* m_flashLayer = nullptr;
    bool m_inVellox = false;
    RibbonTrail* m_rainbow = nullptr;
    hop::AmbientLight* m_tintLight = nullptr;
    hop::DirectionalLight* m_directionLight2 = nullptr;
    RunnerGameState m_gameState = GAME_STATE_STOPPED;
    int m_bgMusicId = -1;
    int m_speedUpSoundId = -1;
    bool m_rainbowShown = false;
    std::array<hop::Color3B, 8> m_colors{};
};
