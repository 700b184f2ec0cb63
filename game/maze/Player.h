// The character steered across the maze board: a state machine that hops cell by cell in one
// direction until blocked, and uses teleports and jump pads.
#pragma once

#include "effects/EffectSprite3D.h"

#include <string>

class GroundCell;
class GroundLayer;

class Player : public EffectSprite3D {
public:
    enum PlayerState {
        Idle = 0,
        MoveLeft = 1,
        MoveRight = 2,
        MoveUp = 3,
        MoveDown = 4,
        JumpStay = 5,
        CheckNextCell = 6,
        CheckSpeicalArt = 7,
        NoState = 8,  ///< after construction, so that the first Idle runs its entry
    };

    /// A player of a model walking on a board; null when the model cannot be loaded.
    static Player* create(const std::string& model, GroundLayer* board);
    ~Player() override;

    /// Runs the exit action of the current state and the entry action of the new one; the
    /// current state changes nothing.
    void setPlayerState(PlayerState state);
    PlayerState getPlayerState() const { return m_state; }

    void setIndexX(int column) { m_indexX = column; }
    int getIndexX() const { return m_indexX; }
    void setIndexY(int row) { m_indexY = row; }
    int getIndexY() const { return m_indexY; }
    float getRadius() const { return m_radius; }

    /// End of a hop: the new place, then the flip or the special cell, then on or at rest.
    void recalculateCells();
    void jumpFinish();
    /// The second half of a teleport: the player appears on the partner cell.
    void carryStar(hop::Node* node, GroundCell* target);
    /// The end of a teleport or a jump: the target is flipped and the player comes to rest there.
    void speicaArtFinish(hop::Node* node, GroundCell* target);

protected:
    Player() = default;

private:
    void onEnterIdle();
    void onEnterMove(PlayerState state);
    void onEnterJumpStay();
    void onEnterCheckNextCell();
    void onEnterCheckSpeicalArt();
    void teleport(GroundCell* here);
    void jump(GroundCell* pad);
    /// Brings the player to rest on a special cell that has nothing to do: flipped if walkable, Idle.
    void comeToRest();
    bool isInside(int column, int row) const;

    PlayerState m_state = NoState;
    float m_radius = 2.5f;
    GroundLayer* m_board = nullptr;  // the parent board, which owns the player
    int m_indexX = 0;
    int m_indexY = 0;
    int m_nextIndexX = 0;
    int m_nextIndexY = 0;
};
