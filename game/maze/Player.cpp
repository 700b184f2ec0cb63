// The maze player's state machine: hops, slides, teleports and jumps.
#include "maze/Player.h"

#include "core/GameSound.h"
#include "maze/GameScene.h"
#include "maze/GroundCell.h"
#include "maze/GroundLayer.h"

#include "engine/core/Actions.h"
#include "engine/core/Log.h"

namespace {

// Eases one leg of a move. Ease out slows towards the end and suits a rise; ease in gathers speed
// and suits a fall.
hop::FiniteTimeAction* moveEased(float duration, const hop::Vec3& target, bool easeOut) {
    hop::IntervalAction* move = hop::MoveTo::create(duration, target);
    return easeOut ? static_cast<hop::FiniteTimeAction*>(hop::EaseSineOut::create(move))
                   : static_cast<hop::FiniteTimeAction*>(hop::EaseSineIn::create(move));
}

}  // namespace

Player* Player::create(const std::string& model, GroundLayer* board) {
    Player* player = hop::createAutoreleased(new Player(), [&](Player* p) { return p->init() && p->initWithFile(model); });
    if (!player) {
        hop::logWarning("Player: cannot load the model [%s]", model.c_str());
        return nullptr;
    }
    // Measured before the scale is set below, so m_radius is half the width of the model at its
    // loaded size.
    player->setContentSize(player->getBoundingBox().size);
    player->m_radius = player->getContentSize().width * 0.5f;
    player->m_board = board;
    // carryStar grows the player back to this same scale after a teleport; change both together.
    player->setScale(0.375f);
    player->addOutline(hop::Vec3(0.3f, 0.3f, 0.3f), 0.03f, 1);
    return player;
}

Player::~Player() = default;

// Enters a state and starts its work. A move state animates one hop, then recalculateCells chooses
// the next state: a special cell, a look at the cell ahead, or a last hop on the spot that ends in
// Idle. Asking for the current state does nothing, so a slide over several cells needs
// CheckNextCell between two equal moves to start each new hop.
void Player::setPlayerState(PlayerState state) {
    if (state == m_state) return;
    // Every exit action is empty.
    m_state = state;
    // m_state has to be set by now: entry handlers may call setPlayerState again before they
    // return, and recalculateCells reads the direction from it.
    switch (state) {
    case Idle: onEnterIdle(); break;
    case MoveLeft:
    case MoveRight:
    case MoveUp:
    case MoveDown: onEnterMove(state); break;
    case JumpStay: onEnterJumpStay(); break;
    case CheckNextCell: onEnterCheckNextCell(); break;
    case CheckSpeicalArt: onEnterCheckSpeicalArt(); break;
    case NoState: break;
    }
}

// On a board 5 columns wide, columns 0 to 4 are inside. It reads m_board unchecked, so callers
// test the pointer first.
bool Player::isInside(int column, int row) const {
    const hop::Size size = m_board->getMapSize();
    return column >= 0 && row >= 0 && column < static_cast<int>(size.width) && row < static_cast<int>(size.height);
}

void Player::onEnterIdle() {
    if (!m_board) return;
    m_board->showArrow();
    m_board->checkWinOrLose();
    // Asked after the win check, so that a change the check makes to the playing flag counts.
    // Coming to rest is what moves a playing board on to its next step.
    if (m_board->getPlaying()) m_board->setRecordState(GroundLayer::RECORD_NEXT);
}

// Hops to the neighbouring cell, two cell radii away. Columns run along z and rows along x: with a
// radius of 2, MoveRight from z 4 ends at z 8. The indexes still name the old cell until
// recalculateCells runs at the end.
void Player::onEnterMove(PlayerState state) {
    if (!m_board) return;
    const float rho = m_board->getCellRadius();
    const hop::Vec3 at = getPosition3D();
    float facing = 0.0f;
    hop::Vec3 target = at;
    switch (state) {
    case MoveLeft: facing = 0.0f; target.z -= 2.0f * rho; break;
    case MoveRight: facing = 180.0f; target.z += 2.0f * rho; break;
    case MoveUp: facing = -90.0f; target.x += 2.0f * rho; break;
    case MoveDown: facing = 90.0f; target.x -= 2.0f * rho; break;
    default: return;
    }
    // The first leg covers the whole distance while rising one radius, and the second drops
    // straight down. The turn runs beside the first leg, so the callback comes after 0.5 s.
    runAction(hop::Sequence::create(
        {hop::Spawn::create({hop::RotateTo::create(0.25f, hop::Vec3(0.0f, facing, 0.0f)),
                             hop::Sequence::create({moveEased(0.25f, hop::Vec3(target.x, at.y + rho, target.z), true),
                                                    moveEased(0.25f, target, false)})}),
         hop::CallFunction::create([this] { recalculateCells(); })}));
}

// Hops on the spot when a slide can go no further; jumpFinish then sets Idle.
void Player::onEnterJumpStay() {
    if (!m_board) return;
    const float rho = m_board->getCellRadius();
    const hop::Vec3 at = getPosition3D();
    runAction(hop::Sequence::create({moveEased(0.25f, at + hop::Vec3(0.0f, rho, 0.0f), true), moveEased(0.25f, at, false),
                                     hop::CallFunction::create([this] { jumpFinish(); })}));
}

// Moves the indexes on by the hop just finished and points the next indexes one cell further. On a
// board 5 columns wide, MoveRight from column 3 gives 4 with 5 next; that is outside, so the slide
// ends in JumpStay.
void Player::recalculateCells() {
    if (!m_board) return;
    int dx = 0;
    int dy = 0;
    switch (m_state) {
    case MoveLeft: dx = -1; break;
    case MoveRight: dx = 1; break;
    case MoveUp: dy = 1; break;
    case MoveDown: dy = -1; break;
    default: return;
    }
    m_indexX += dx;
    m_indexY += dy;
    m_nextIndexX = m_indexX + dx;
    m_nextIndexY = m_indexY + dy;
    GroundCell* cell = isInside(m_indexX, m_indexY) ? m_board->getNextCell(m_indexX, m_indexY) : nullptr;
    // Tested before the flip: a special cell is not flipped here but handed to carryCell later.
    if (cell && cell->isSpeicalArtCell()) {
        setPlayerState(CheckSpeicalArt);
        return;
    }
    m_board->flipIndexCell(m_indexX, m_indexY);
    setPlayerState(isInside(m_nextIndexX, m_nextIndexY) ? CheckNextCell : JumpStay);
}

// Keeps the slide going while the cell ahead is a walk cell. It relies on the next indexes set by
// recalculateCells.
void Player::onEnterCheckNextCell() {
    if (!m_board) return;
    GroundCell* next = isInside(m_nextIndexX, m_nextIndexY) ? m_board->getNextCell(m_nextIndexX, m_nextIndexY) : nullptr;
    if (!next || !next->isWalkCell()) {
        setPlayerState(JumpStay);
        return;
    }
    // The next cell differs from the current one along one axis only, so an equal row means a move
    // along the columns: (3,1) to (4,1) is MoveRight.
    if (m_nextIndexY == m_indexY) {
        setPlayerState(m_nextIndexX > m_indexX ? MoveRight : MoveLeft);
    } else if (m_nextIndexX == m_indexX) {
        setPlayerState(m_nextIndexY > m_indexY ? MoveUp : MoveDown);
    }
}

// Starts the effect of the special cell the player stands on; a type without an effect here just
// brings the player to rest.
void Player::onEnterCheckSpeicalArt() {
    if (!m_board) return;
    GroundCell* here = isInside(m_indexX, m_indexY) ? m_board->getNextCell(m_indexX, m_indexY) : nullptr;
    if (!here) {
        comeToRest();
        return;
    }
    switch (here->getType()) {
    case GroundCell::CELL_TELEPORT: teleport(here); break;
    case GroundCell::CELL_JUMP: jump(here); break;
    default: comeToRest(); break;
    }
}

// Ends a move on a special cell that has nothing further to do. m_board is used unchecked because
// onEnterCheckSpeicalArt, where this path begins, has tested it.
void Player::comeToRest() {
    m_board->carryCell(m_indexX, m_indexY);
    setPlayerState(Idle);
}

// Sends the player to another teleport with the same carry prop. Without such a partner the cell
// acts as a plain stop.
void Player::teleport(GroundCell* here) {
    const hop::Size size = m_board->getMapSize();
    GroundCell* partner = nullptr;
    // Column by column, row by row within a column; the first partner is the one used.
    for (int c = 0; c < static_cast<int>(size.width) && !partner; ++c) {
        for (int r = 0; r < static_cast<int>(size.height); ++r) {
            GroundCell* cell = m_board->getNextCell(c, r);
            if (cell && cell != here && cell->getType() == GroundCell::CELL_TELEPORT &&
                cell->getCarryProp() == here->getCarryProp()) {
                partner = cell;
                break;
            }
        }
    }
    if (!partner) {
        comeToRest();
        return;
    }
    GameSound::play("fadeout.wav");
    const hop::Vec3 at = getPosition3D();
    // One hop of 0.5 s, then sinking and shrinking together for another 0.5 s; the player changes
    // place only when it is small.
    runAction(hop::Sequence::create(
        {hop::JumpBy::create(0.5f, hop::Vec3(0.0f), 5.0f, 1),
         hop::Spawn::create({hop::MoveTo::create(0.3f, hop::Vec3(at.x, 2.0f, at.z)), hop::ScaleTo::create(0.5f, 0.1f)}),
         hop::CallFunction::create([this, partner] { carryStar(this, partner); })}));
}

void Player::carryStar(hop::Node*, GroundCell* target) {
    if (!m_board || !target) return;
    setPosition3D(target->getPosition3D() + hop::Vec3(0.0f, 4.0f, 0.0f));
    // Has to come before speicaArtFinish, which overwrites the indexes with those of the target.
    m_board->carryCell(m_indexX, m_indexY);  // the teleport left behind
    runAction(hop::Sequence::create({hop::ScaleTo::create(0.5f, 0.375f), hop::JumpBy::create(0.5f, hop::Vec3(0.0f), 5.0f, 1),
                                     hop::CallFunction::create([this, target] { speicaArtFinish(this, target); })}));
}

// Leaps over the next cell in the direction of arrival. From a pad at column 2 entered rightwards,
// next is 3 and the landing is 4. With 5 columns and the pad at 3, the landing would be 5, so it
// becomes 3 again.
void Player::jump(GroundCell* pad) {
    // A pad at the edge, with no cell ahead to leap over, is only a resting place.
    if (!isInside(m_nextIndexX, m_nextIndexY)) {
        comeToRest();
        return;
    }
    const int dx = m_nextIndexX - m_indexX;
    const int dy = m_nextIndexY - m_indexY;
    int landX = m_nextIndexX + dx;
    int landY = m_nextIndexY + dy;
    // Off the board the pad's own coordinate is used, so the player lands back on the pad.
    if (dx != 0 && !isInside(landX, landY)) landX = m_indexX;
    if (dy != 0 && !isInside(landX, landY)) landY = m_indexY;
    // The fallback above keeps these indexes on the board, since the pad itself lies on it.
    GroundCell* landing = m_board->getNextCell(landX, landY);
    const float rho = m_board->getCellRadius();
    const hop::Vec3 at = getPosition3D();
    const hop::Vec3 first(at.x, at.y + rho, at.z - rho);
    if (!landing || landing->getType() == GroundCell::CELL_EMPTY) {
        // Into the void: the fall counts as a win.
        const hop::Vec3 ground = landing ? landing->getPosition3D()
                                         : hop::Vec3(2.0f * landY * rho, 0.0f, 2.0f * landX * rho);
        // The parts run together and the longest takes 1 s. This branch does not go through Idle;
        // the callback alone reports the win.
        runAction(hop::Sequence::create(
            {hop::Spawn::create({moveEased(0.25f, first, true),
                                 moveEased(0.25f, ground + hop::Vec3(0.0f, rho, 0.0f), false),
                                 hop::EaseSineOut::create(hop::ScaleTo::create(1.0f, 0.0f)),
                                 moveEased(1.0f, ground + hop::Vec3(0.0f, rho - 50.0f, 0.0f), true),
                                 hop::EaseSineOut::create(hop::FadeOut::create(1.0f))}),
             hop::CallFunction::create([this] {
                 // The board may have left its parent during the fall; the win is then not
                 // reported.
                 if (m_board && m_board->getParent()) GameScene::gameWin();
             })}));
        return;
    }
    m_board->carryCell(pad->getIndexX(), pad->getIndexY());
    runAction(hop::Sequence::create({moveEased(0.25f, first, true),
                                     moveEased(0.25f, landing->getPosition3D() + hop::Vec3(0.0f, rho, 0.0f), false),
                                     hop::CallFunction::create([this, landing] { speicaArtFinish(this, landing); })}));
}

// Shared end of teleports and leaps. Neither updated the indexes on the way, so they are taken
// from the target cell. Going straight to Idle skips the special cell check, so landing on another
// pad or teleport does not set it off.
void Player::speicaArtFinish(hop::Node*, GroundCell* target) {
    if (!m_board || !target) return;
    GameSound::play("fadeout.wav");
    m_board->carryCell(target->getIndexX(), target->getIndexY());
    m_indexX = target->getIndexX();
    m_indexY = target->getIndexY();
    setPlayerState(Idle);
}

void Player::jumpFinish() { setPlayerState(Idle); }
