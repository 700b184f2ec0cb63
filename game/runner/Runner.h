// The runner mode's character: a state machine whose movement states each play one hop of
// engine actions (squash, turn, arc) and end in checkSafe(), which reports the landing place,
// lets the camera follow, and drops the runner when nothing is under it.
#pragma once

#include "effects/EffectSprite3D.h"

#include "engine/core/Action.h"
#include "engine/scene3d/AABB.h"

#include <cstdint>
#include <string>

class RibbonTrail;
class TerrainCell;

class Runner : public EffectSprite3D {
public:
    enum RunnerState : int32_t {
        Idle = 0,
        MoveLeft = 1,
        MoveRight = 2,
        MoveForward = 3,
        MoveSuperJump = 4,
        MoveJumpLocal = 5,
        MoveDrop = 6,
        Death = 7,
        None = 8,  ///< the value after construction only
    };

    /// The normal uniform scale and the standing height.
    static constexpr float kScale = 0.375f;
    static constexpr float kStandY = 4.8f;

    /// A runner of a character model, invisible, at standing height; null when the model cannot
    /// be loaded.
    static Runner* create(const std::string& modelFile);
    ~Runner() override;

    /// Runs the old state's exit action and the new state's entry action; the current state
    /// changes nothing.
    void setState(RunnerState state);
    RunnerState getState() const { return m_state; }
    /// The direction the last hop left it facing: 0 forward, 1 left, 2 right.
    int getFacing() const { return m_facing; }
    float getRadius() const { return m_radius; }
    /// Sped up (rainbow mode): hops at double speed, never drops, smashes birds and planes.
    bool isSpeedUp() const { return m_speedUp; }
    void setSpeedUp(bool speedUp) { m_speedUp = speedUp; }

    /// The end of every hop: idle (reporting the place), then the camera follows or the runner drops.
    void checkSafe();
    /// The runner's world box extended 1 unit down (so a runner standing on a cell touches it);
    /// valid until the next call.
    const hop::AABB& getModifyAABB();
    /// The cell found under the runner; it has no effect.
    void onCollision(TerrainCell* cell);

    /// Back at standing height, idle, visible after 1.5 s and the run running again. From Death or
    /// MoveDrop the runner first stands where its last hop was to land, at its normal scale,
    /// facing forward.
    void fadeIn();
    /// Whether the state is one of the five hops (left, right, forward, super, in place).
    bool isHopping() const { return m_state >= MoveLeft && m_state <= MoveJumpLocal; }
    /// Seconds until the hop in progress lands (0 when not hopping).
    float getHopTimeLeft() const { return isHopping() ? m_hopTimeLeft : 0.0f; }
    /// Where the hop in progress lands (known when it starts), or where the runner rests.
    const hop::Vec3& getLandingPlace() const { return m_landingPlace; }
    /// Stops the run at once and fades the runner out.
    void fadeOut();
    /// Gives the runner a fake shadow on a layer; a null layer does nothing.
    void setFakeShadow(hop::Node* layer);
    hop::Node* getFakeShadow() const { return m_fakeShadow; }
    /// Gives the runner a ribbon trail of a texture (the game's flows do not use it).
    void setRibbonTrail(const std::string& texture);

    /// Per frame, from the run controller: a runner idle over nothing drops; the trail and the
    /// shadow follow.
    void update(float dt) override;

protected:
    Runner() = default;

private:
    // Entry and exit actions, named after their states.
    void onEnterIdle();
    void onExitIdle() {}
    void onEnterMoveLeft();
    void onExitMoveLeft() {}
    void onEnterMoveRight();
    void onExitMoveRight() {}
    void onEnterMoveForward();
    void onExitMoveForward() {}
    void onEnterMoveSuperJump();
    void onExitMoveSuperJump() {}
    void onEnterMoveJumpLocal();
    void onExitMoveJumpLocal() {}
    void onEnterMoveDrop();
    void onExitMoveDrop() {}
    void onEnterDeath();
    void onExitDeath() {}

    /// One hop of the four plain moves: dx, dz the step, squashY the squash height, turn the
    /// rotation to end at (none for the hop in place).
    void playHop(float dx, float dz, float squashY, const hop::Vec3* turn, float turnSeconds, bool easeTurn);
    /// Runs a hop's action, doubled in speed while sped up.
    void runHop(hop::FiniteTimeAction* action);
    void showShadow(bool visible);

    RunnerState m_state = None;
    int m_facing = 0;
    float m_radius = 2.5f;
    hop::AABB m_modifyAABB;
    RibbonTrail* m_ribbonTrail = nullptr;  // a child of the runner, one reference held
    hop::Node* m_fakeShadow = nullptr;     // a child of the layer given to setFakeShadow, one reference held
    bool m_speedUp = false;
    hop::Vec3 m_landingPlace{0.0f, kStandY, 0.0f};
    float m_hopTimeLeft = 0.0f;  // counted down by update(), the clock the hop's actions run on
};
