// The start screen's 3D world: sky, sea, the floating stand with the character in use, the intro
// rainbow, the menu music, and the ways into the two modes.
#pragma once

#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/core/RefCounted.h"

namespace hop {
class Camera;
class Event;
class LayerColor;
class Model;
class Scene;
class Touch;
}  // namespace hop

class RibbonTrail;
class Runner;

/// The buttons are the main menu UI's (the UI manager puts it on top each time the layer becomes
/// active). The runner mode replaces this scene; the maze is pushed above it and comes back to it.
class MenuScene : public hop::Layer {
public:
    /// The camera flag of the menu's 3D world (every 3D node carries it as its camera mask).
    static constexpr uint16_t kCameraFlag = 2;
    /// Seconds before the rainbow starts, and of its flight.
    static constexpr float kIntroDelay = 1.5f;
    static constexpr float kIntroFlight = 2.0f;
    /// Where the character stands in the stand's space, and its scale there.
    static constexpr float kRunnerScale = 0.1875f;

    /// A scene holding one menu layer; null when the layer cannot be made.
    static hop::Scene* createScene();
    /// Null when a model, the character or the camera cannot be made.
    static MenuScene* create();
    ~MenuScene() override;

    // ---- Modes ------------------------------------------------------------------------------
    /// Set by the main menu before the maze starts, cleared when the menu is active again.
    void setIsMaze(bool isMaze) { m_isMaze = isMaze; }
    bool isMaze() const { return m_isMaze; }
    /// Starts the looping menu music unless it has an id already (with sound off it gets none,
    /// so it starts on a later call).
    void playBackgroundMusic();
    /// Fades to white in 1 s, then the runner scene replaces the menu.
    void fadeOutMainScene();
    /// Fades to white in 1 s, then the maze is pushed at the stored progress.
    void fadeOutGameScene();
    /// The runner scene replaces the menu; without one in this build the menu comes back (logged).
    void switchToMainScene();
    /// Pushes the maze at the level stored under "UserMazeLevel" (0 when empty or not a number).
    void switchToGameScene();

    // ---- The character ----------------------------------------------------------------------
    /// The end of the super jump: asks for the mode buttons and allows the next jump.
    void startGame();
    /// A small hop turning back to the side (after a character change).
    void runnerJump();
    /// A high somersault jump (on a touch).
    void runnerSuperJump();
    /// "CHARACTER_MODEL_CHANGE": the stand shows the model of "USER_SELECT_ROLE_ID".
    void changeCharacter(hop::EventCustom* event);
    bool onTouchBegan(hop::Touch* touch, hop::Event* event);

    void onEnter() override;
    void onExit() override;
    /// The intro rainbow's flight, then the first request for the mode buttons.
    void update(float dt) override;

    // ---- Parts and state ----------------------------------------------------------------------
    hop::Camera* getCamera() const { return m_camera; }
    /// The sea and the stand: their models, or empty nodes in their places when a model is missing.
    hop::Node* getSea() const { return m_sea; }
    hop::Node* getStand() const { return m_stand; }
    /// The character on the stand (null after a model that could not be loaded).
    Runner* getRunner() const { return m_runner; }
    RibbonTrail* getRibbonTrail() const { return m_ribbonTrail; }
    hop::LayerColor* getWhiteLayer() const { return m_whiteLayer; }
    bool isJumping() const { return m_isJumping; }
    float getIntroTime() const { return m_introTime; }
    float getIntroDelay() const { return m_introDelay; }
    const hop::Vec3& getRibbonVelocity() const { return m_ribbonVelocity; }
    bool isModeButtonsRequested() const { return m_modeButtonsRequested; }
    int getMusicId() const { return m_musicId; }
    /// True from the start of a fade towards a mode until the menu is active again.
    bool isLeaving() const { return m_isLeaving; }

protected:
    MenuScene() = default;
    bool init() override;

private:
    /// A character for the stand (placed, scaled, turned); null when the model cannot be loaded.
    Runner* createStandRunner(const std::string& model);
    void fadeToWhite(void (MenuScene::*then)());
    /// The white cover clears again after a mode could not start.
    void stayInMenu();

    // Children of this layer (the sea parts and lights of the sea, the runner of the stand).
    hop::Camera* m_camera = nullptr;
    hop::Node* m_sea = nullptr;
    hop::Model* m_seaPart1 = nullptr;
    hop::Model* m_seaPart2 = nullptr;
    hop::Model* m_seaPart3 = nullptr;
    hop::Node* m_stand = nullptr;
    Runner* m_runner = nullptr;
    RibbonTrail* m_ribbonTrail = nullptr;
    hop::LayerColor* m_whiteLayer = nullptr;
    bool m_isJumping = false;
    float m_introTime = 0.0f;
    float m_introDelay = kIntroDelay;
    hop::Vec3 m_ribbonVelocity{0.0f};
    bool m_ribbonTried = false;
    bool m_modeButtonsRequested = false;
    int m_musicId = -1;
    bool m_isMaze = false;
    bool m_isLeaving = false;
    // Registered while the layer is active; held so removing it is always safe.
    hop::RefPtr<hop::EventListenerCustom> m_changeListener;
};
