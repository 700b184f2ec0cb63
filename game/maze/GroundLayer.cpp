// The maze board: construction from the level's map, the rules of a move, input, arrows,
// the help replay and the pick-ups.
#include "maze/GroundLayer.h"

#include "assets/sounds/SoundLevels.h"
#include "core/AlisaMethod.h"
#include "core/GameConstants.h"
#include "core/GameSound.h"
#include "core/StoredCounter.h"
#include "core/RoleManager.h"
#include "core/UtilityHelper.h"
#include "maze/GameController.h"
#include "maze/GameScene.h"
#include "maze/LevelsManager.h"
#include "maze/Player.h"
#include "maze/StepManager.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Touch.h"
#include "engine/data/FileUtils.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Value.h"
#include "engine/data/TileMap.h"
#include "engine/scene3d/Camera.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

/// The cell type of a map object: its "type" as a decimal integer; missing or not a number is 0.
int readCellType(const hop::TileMapObject& object, int index) {
    // A place without a type is an ordinary empty place, so it is not logged; unreadable text
    // below is.
    if (object.type.empty()) return GroundCell::CELL_EMPTY;
    // strtol reports an overflow through errno but does not clear it on success, so an older error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(object.type.c_str(), &end, 10);
    // Rejects text with no digits, text with something after the digits and numbers too large for
    // a long: 3 is read as 3, while 3a becomes an empty place.
    if (end == object.type.c_str() || *end != '\0' || errno != 0) {
        hop::log("GroundLayer: place %d has the type [%s], read as an empty place", index, object.type.c_str());
        return GroundCell::CELL_EMPTY;
    }
    return static_cast<int>(value);
}

int readCarryProp(const hop::TileMapObject& object) {
    auto it = object.properties.find("carryprop");
    return it == object.properties.end() ? 0 : it->second.asInt();
}


}  // namespace

// The replay flag is set before init because placeCell reads it while building, to leave pick-ups
// out of a replay.
GroundLayer* GroundLayer::create(int level, bool playing) {
    return hop::createAutoreleased(new GroundLayer(), [&](GroundLayer* board) {
        board->setPlaying(playing);
        return board->init(level);
    });
}

GroundLayer::~GroundLayer() = default;

// ---- Construction ---------------------------------------------------------------------------------

bool GroundLayer::init(int level) {
    if (!hop::Layer::init()) return false;
    m_level = level;
    const std::string mapName = LevelsManager::getInstance()->getLevelName(level);
    hop::TileMap map;
    const std::string mapPath = hop::FileUtils::getInstance().fullPathForName(mapName);
    // Stops on a level without a name, a file that cannot be found or a map that does not load, in
    // that order, before anything is built.
    if (mapName.empty() || mapPath.empty() || !map.loadFile(mapPath)) {
        hop::logWarning("GroundLayer: level %d has no readable map [%s]", level, mapName.c_str());
        return false;
    }
    // buildBoard takes the first group without asking, so a map without groups has to be stopped
    // here.
    if (map.getObjectGroups().empty()) {
        hop::logWarning("GroundLayer: the map [%s] has no object group", mapName.c_str());
        return false;
    }
    buildBoard(map, mapName);
    GameSound::play("stoneroll.wav");
    // Input code uses the four arrows without null tests, so a board that lacks one is not
    // created.
    if (!createArrows()) return false;
    listenToTouches();
    // Waits out the longest rise in riseCell: 0.5 s of delay plus 2 s of movement. If those ranges
    // grow, this delay must grow too, or play would start on cells still moving.
    runAction(hop::Sequence::create({hop::Delay::create(2.5f), hop::CallFunction::create([this] { initEnd(); })}));
    return true;
}

// Turns the map's flat object list into cells, one place per object, row by row. A list of the
// wrong length leaves m_cells empty, and lookups then return null.
void GroundLayer::buildBoard(const hop::TileMap& map, const std::string& mapName) {
    const int width = map.getWidth();
    const int height = map.getHeight();
    m_mapSize = hop::Size(static_cast<float>(width), static_cast<float>(height));
    const std::vector<hop::TileMapObject>& objects = map.getObjectGroups().front().objects;
    // The product is taken in long long so that large map sides cannot overflow an int. A map of 5
    // by 6 places needs exactly 30 objects.
    if (static_cast<long long>(objects.size()) != static_cast<long long>(width) * height) {
        hop::log("GroundLayer: the map [%s] has %d objects for %d x %d places; the board stays empty",
                 mapName.c_str(), static_cast<int>(objects.size()), width, height);
        return;
    }
    // Every slot exists as null before it is filled, so a cell that fails to be created leaves a
    // hole and does not shift the others.
    m_cells.assign(objects.size(), nullptr);
    for (int r = 0; r < height; ++r) {
        // A place's index is row times width plus column: in a map 5 wide, row 2 and column 3 give
        // 13. getNextCell and indexOf depend on this order.
        for (int c = 0; c < width; ++c) placeCell(objects[r * width + c], r * width + c, r, c, mapName);
    }
    // Rows run along x and columns along z, so the centre is (rows - 1, columns - 1) radii away.
    m_offset = hop::Vec3((height - 1) * m_cellRadius, 0.0f, (width - 1) * m_cellRadius);
}

// Creates one cell, lets it start below the board at scale 0 and sends it up with riseCell. An
// unplayable type is turned into an empty place, so a bad map entry does not stop the level.
void GroundLayer::placeCell(const hop::TileMapObject& object, int index, int row, int column,
                            const std::string& mapName) {
    int type = readCellType(object, index);
    if (type == GroundCell::CELL_SPECIAL || type < GroundCell::CELL_EMPTY || type > GroundCell::CELL_SOLID_ALT) {
        hop::log("GroundLayer: place %d of [%s] has the unplayable type %d, read as an empty place", index,
                 mapName.c_str(), type);
        type = GroundCell::CELL_EMPTY;
    }
    GroundCell* cell = GroundCell::create(m_level, static_cast<GroundCell::CellType>(type));
    if (!cell) {
        hop::log("GroundLayer: place %d of [%s] is left without a cell", index, mapName.c_str());
        return;  // the slot stays empty, so later places keep their index
    }
    const float rho = cell->getRadius();
    // The last cell created sets the radius for the whole board, so the spacing and m_offset count
    // on cells of equal size.
    m_cellRadius = rho;
    // Neighbouring centres lie one diameter apart: with a radius of 4, row 2 and column 3 stand at
    // x 16 and z 24.
    const hop::Vec3 place(2.0f * row * rho, 0.0f, 2.0f * column * rho);
    cell->setPosition3D(hop::Vec3(place.x, -40.0f, place.z));
    cell->setScale(0.0f);
    cell->setIndexX(column);
    cell->setIndexY(row);
    addChild(cell);
    m_cells[index] = cell;
    // A replay gets no pick-ups, so watching one cannot earn gold or hearts.
    if (!m_playing) generateDecorator(cell);
    if (type == GroundCell::CELL_EMPTY) {
        // An empty place still has a cell, merely hidden, so its index can be looked up like the
        // rest.
        cell->setVisible(false);
    } else if (type == GroundCell::CELL_TELEPORT) {
        cell->setCarryProp(readCarryProp(object));
    } else if (type == GroundCell::CELL_DOUBLE) {
        // A double cell carries a second floor cell at the same spot, hidden until the first visit
        // is over. The second cell is not in m_cells, so counts and the win test go by the type of
        // the first.
        if (GroundCell* revive = GroundCell::create(m_level, GroundCell::CELL_FLOOR)) {
            revive->setPosition3D(hop::Vec3(place.x, -40.0f, place.z));
            revive->setIndexX(column);
            revive->setIndexY(row);
            cell->setReviveCell(revive);
            addChild(revive);
            riseCell(revive, place);
            revive->setVisible(false);
        }
    }
    riseCell(cell, place);
}

// The loop number serves as arrow type, as index of the member to fill and as index of the turn.
// The enum must therefore run up, down, left, right: number 2 is the left arrow, turned by 90
// degrees.
bool GroundLayer::createArrows() {
    Arrow** arrows[] = {&m_pArrowUp, &m_pArrowDown, &m_pArrowLeft, &m_pArrowRight};
    const float turns[] = {0.0f, 180.0f, 90.0f, -90.0f};
    for (int type = 0; type < 4; ++type) {
        Arrow* arrow = Arrow::create(static_cast<Arrow::ArrowType>(type));
        if (!arrow) return false;
        arrow->setVisible(false);
        arrow->setScale(0.9f);
        arrow->setRotation3D(hop::Vec3(0.0f, turns[type], 0.0f));
        addChild(arrow);
        *arrows[type] = arrow;
    }
    return true;
}

void GroundLayer::listenToTouches() {
    auto* listener = hop::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<hop::Touch*>& t, hop::Event* e) { onTouchesBegan(t, e); };
    listener->onTouchesMoved = [this](const std::vector<hop::Touch*>& t, hop::Event* e) { onTouchesMoved(t, e); };
    listener->onTouchesEnded = [this](const std::vector<hop::Touch*>& t, hop::Event* e) { onTouchesEnded(t, e); };
    hop::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// Random times make the cells arrive unevenly. Growth takes 1 s and the climb 1 to 2 s, so a cell
// has its size before it settles or just as it does. The end scale of 0.9 leaves a gap between
// neighbours.
void GroundLayer::riseCell(GroundCell* cell, const hop::Vec3& place) {
    const float moveTime = hop::randomRange(1.0f, 2.0f);  // drawn before the delay
    const float delay = hop::randomRange(0.0f, 0.5f);
    cell->runAction(hop::Sequence::create(
        {hop::Delay::create(delay),
         hop::Spawn::create({hop::EaseBackInOut::create(hop::MoveTo::create(moveTime, place)),
                             hop::EaseSineIn::create(hop::ScaleTo::create(1.0f, 0.9f))})}));
}

void GroundLayer::initEnd() {
    // From here touches and keys are accepted. The record call that follows does nothing in normal
    // play and starts the steps in a replay.
    m_ready = true;
    setRecordState(RECORD_START);
}

// ---- Lookups --------------------------------------------------------------------------------------

bool GroundLayer::isInside(int column, int row) const {
    // Callers test this before getNextCell, whose arithmetic would otherwise wrap into another
    // row: in a map 5 wide, column 5 of row 1 gives index 10, which is column 0 of row 2.
    return column >= 0 && row >= 0 && column < static_cast<int>(m_mapSize.width) &&
           row < static_cast<int>(m_mapSize.height);
}

// Null means either an index off the board or a slot whose cell could not be created; callers
// treat both alike.
GroundCell* GroundLayer::getCellAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_cells.size())) return nullptr;
    return m_cells[index].get();
}

GroundCell* GroundLayer::getNextCell(int column, int row) const {
    return getCellAt(row * static_cast<int>(m_mapSize.width) + column);
}

// The inverse of getNextCell, read from the indices stored in the cell. The cell must not be null.
int GroundLayer::indexOf(const GroundCell* cell) const {
    return cell->getIndexY() * static_cast<int>(m_mapSize.width) + cell->getIndexX();
}

// Returns the walkable cells among the four that touch this one. Before the player exists the list
// is empty, so no arrows appear while the start cell is still turning.
std::vector<GroundCell*> GroundLayer::getNeighborCells(GroundCell* cell) const {
    std::vector<GroundCell*> result;
    if (!cell || !m_player) return result;
    const int c = cell->getIndexX();
    const int r = cell->getIndexY();
    const int places[4][2] = {{c, r - 1}, {c, r + 1}, {c - 1, r}, {c + 1, r}};
    for (const auto& place : places) {
        if (!isInside(place[0], place[1])) continue;
        GroundCell* neighbour = getNextCell(place[0], place[1]);
        if (neighbour && neighbour->isWalkCell()) result.push_back(neighbour);
    }
    return result;
}

// Half the longer side of the board: 6 rows and 5 columns with a radius of 4 give 24.
float GroundLayer::getGroundRadius() const {
    return std::max(m_cellRadius * m_mapSize.height, m_cellRadius * m_mapSize.width);
}

Arrow* GroundLayer::getArrow(Arrow::ArrowType type) const {
    switch (type) {
    case Arrow::ARROW_UP: return m_pArrowUp;
    case Arrow::ARROW_DOWN: return m_pArrowDown;
    case Arrow::ARROW_LEFT: return m_pArrowLeft;
    case Arrow::ARROW_RIGHT: return m_pArrowRight;
    }
    return nullptr;
}

// ---- Rules ----------------------------------------------------------------------------------------

void GroundLayer::flipIndexCell(int column, int row) {
    if (!isInside(column, row)) return;
    // The current cell changes at once, but its type changes when the turn ends. Between the two,
    // checkWinOrLose sees a plain floor cell and waits.
    m_currentCell = getNextCell(column, row);
    if (!m_currentCell || !m_player) return;
    hop::Vec3 turn(0.0f);
    // The stone turns in the direction of travel. Columns lie along z, so a move left or right
    // turns about x; rows lie along x, so a move up or down turns about z.
    switch (m_player->getPlayerState()) {
    case Player::MoveLeft: turn = hop::Vec3(-180.0f, 0.0f, 0.0f); break;
    case Player::MoveRight: turn = hop::Vec3(180.0f, 0.0f, 0.0f); break;
    case Player::MoveUp: turn = hop::Vec3(0.0f, 0.0f, 180.0f); break;
    case Player::MoveDown: turn = hop::Vec3(0.0f, 0.0f, -180.0f); break;
    default: break;
    }
    GameSound::play("stoneflip.wav");
    GroundCell* cell = m_currentCell;
    // The type step must come before the pick-up step, because it may lift the pick-up off a
    // double cell that is about to hide. The pick-up step gets the captured cell, as m_currentCell
    // may have moved on by then.
    auto* flip = hop::Sequence::create({hop::RotateTo::create(kStoneFlipTurnSeconds, turn),
                                        hop::CallFunction::create([this] { setCurrentCellTypeOK(); }),
                                        hop::CallFunction::create([this, cell] { decoratorOpe(cell, cell); })});
    GroundCell* revive = cell->getReviveCell();
    // The second visit of a double cell turns its revive cell, the one on show.
    if (revive && cell->getType() == GroundCell::CELL_FLOOR && revive->getType() == GroundCell::CELL_FLOOR) {
        revive->runAction(flip);
    } else {
        cell->runAction(flip);
    }
}

// Turns a cell over without the player's direction. Unlike flipIndexCell, it marks the cell as
// flipped before the turn starts, so counts and neighbour searches drop it at once.
void GroundLayer::carryCell(int column, int row) {
    if (!isInside(column, row)) return;
    m_currentCell = getNextCell(column, row);
    GroundCell* cell = m_currentCell;
    if (!cell || !cell->isWalkCell()) return;
    cell->setType(GroundCell::CELL_FLIPPED);
    announceStones();
    cell->runAction(hop::Sequence::create({hop::RotateTo::create(0.5f, hop::Vec3(180.0f, 0.0f, 0.0f)),
                                           hop::CallFunction::create([this, cell] { decoratorOpe(cell, cell); })}));
}

// Runs at the end of a turn and moves the current cell one stage on: a double becomes floor and
// shows its second cell, and any other type becomes flipped. After the start cell's turn there is
// no player yet, so this also creates it.
void GroundLayer::setCurrentCellTypeOK() {
    GroundCell* cell = m_currentCell;
    if (!cell) return;
    if (cell->getType() == GroundCell::CELL_DOUBLE) {
        cell->setType(GroundCell::CELL_FLOOR);
        if (GroundCell* revive = cell->getReviveCell()) revive->setVisible(true);
        liftDecorator(cell);  // its pick-up is about to fly away: it must not hide with the cell
        cell->setVisible(false);
    } else {
        cell->setType(GroundCell::CELL_FLIPPED);
    }
    announceStones();
    // Past this point is the start of a game; later turns have done their work with the type and
    // the count.
    if (m_player) return;
    Player* player = Player::create(RoleManager::getInstance()->getDefaultRoleModel(), this);
    // Without a player the start cell stays current, so isAtRest returns false and a second start
    // is refused.
    if (!player) {
        hop::logWarning("GroundLayer: no player: the model of the character in use cannot be loaded");
        return;
    }
    m_player = player;
    player->setIndexX(cell->getIndexX());
    player->setIndexY(cell->getIndexY());
    player->setCameraMask(2, true);
    const hop::Vec3 place = cell->getPosition3D();
    player->setPosition3D(hop::Vec3(place.x, 4.8f, place.z));
    player->setRotation3D(hop::Vec3(0.0f, 180.0f, 0.0f));
    player->setScale(0.375f);
    // On the board before it rests: a move kept from the start's flip starts as it comes to rest.
    addChild(player);
    player->setPlayerState(Player::Idle);
}

// Decides the game once the player rests with nowhere to go. While a walkable neighbour remains
// there is no outcome, even if few stones are left.
void GroundLayer::checkWinOrLose() {
    GroundCell* cell = m_currentCell;
    if (!cell || !m_player) return;
    // A double cell is legitimately floor after its first visit, so a cell with a revive cell is
    // let through this test.
    if (!cell->getReviveCell() && cell->getType() == GroundCell::CELL_FLOOR) return;  // its flip is not over
    if (m_player->getPlayerState() != Player::Idle || !getParent()) return;
    for (GroundCell* neighbour : getNeighborCells(cell)) {
        if (neighbour->isWalkCell()) return;
    }
    // Worked out now and captured by value, so the outcome reflects the board at the moment the
    // player got stuck.
    const bool won = std::none_of(m_cells.begin(), m_cells.end(), [](const hop::RefPtr<GroundCell>& c) {
        return c && c->getType() == GroundCell::CELL_FLOOR;
    });
    if (m_playing) {
        setRecordState(RECORD_END);
        return;
    }
    // The outcome is handed to the action system, so GameScene is not called straight from within
    // the player's own step.
    runAction(hop::CallFunction::create([won] {
        if (won) {
            GameScene::gameWin();
        } else {
            GameScene::gameLose();
        }
    }));
}

// Counts by current type, so a double cell joins the number after its first visit, when it becomes
// floor, and leaves it after the second.
int GroundLayer::countFloor() const {
    return static_cast<int>(std::count_if(m_cells.begin(), m_cells.end(), [](const hop::RefPtr<GroundCell>& c) {
        return c && c->getType() == GroundCell::CELL_FLOOR;
    }));
}

// Before a start cell is chosen a ready board counts as resting, which lets a hint point at a
// start. Between that choice and the player's arrival it does not, since a cell is current but no
// player exists.
bool GroundLayer::isAtRest() const {
    if (!m_ready) return false;
    if (!m_currentCell) return true;
    return m_player && m_player->getPlayerState() == Player::Idle && !m_player->getNumberOfRunningActions();
}

// Stays silent while the board is outside a scene. The event carries no number; the HUD asks
// countFloor.
void GroundLayer::announceStones() {
    if (getParent()) hop::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MAZE_STONES_CHANGE);
}

// A fall loses outright, without looking for remaining neighbours as checkWinOrLose does.
void GroundLayer::onPlayerFell() {
    if (!getParent()) return;
    if (m_playing) {
        // A replay never reports an outcome of its own: whatever its record does, it only ends.
        setRecordState(RECORD_END);
        return;
    }
    runAction(hop::CallFunction::create([] { GameScene::gameLose(); }));
}

// ---- Arrows and input -----------------------------------------------------------------------------

void GroundLayer::showArrowAt(Arrow* arrow, GroundCell* cell) {
    // The arrow takes the indices of the cell it points to and floats 2 units above it, not above
    // the player's cell.
    arrow->setVisible(true);
    arrow->setIndexX(cell->getIndexX());
    arrow->setIndexY(cell->getIndexY());
    arrow->setPosition3D(cell->getPosition3D() + hop::Vec3(0.0f, 2.0f, 0.0f));
}

// Shows one arrow over each walkable neighbour. A visible arrow is also the permission for that
// move in checkSildeHandle. Up means a higher row: from row 1, a neighbour in row 2 gets the up
// arrow.
void GroundLayer::showArrow() {
    GroundCell* current = m_currentCell;
    if (!current) return;
    for (GroundCell* cell : getNeighborCells(current)) {
        if (cell->getIndexY() == current->getIndexY()) {
            if (cell->getIndexX() > current->getIndexX()) showArrowAt(m_pArrowRight, cell);
            if (cell->getIndexX() < current->getIndexX()) showArrowAt(m_pArrowLeft, cell);
        } else if (cell->getIndexX() == current->getIndexX()) {
            if (cell->getIndexY() > current->getIndexY()) showArrowAt(m_pArrowUp, cell);
            if (cell->getIndexY() < current->getIndexY()) showArrowAt(m_pArrowDown, cell);
        }
    }
}

// Swipes, taps, keys, queued moves and replay steps all end here. It checks that the wanted arrow
// shows, hides the arrows, records the step and then sets the player moving. Callers pass at most
// one true flag, since the moves below are separate tests.
bool GroundLayer::checkSildeHandle(bool isTouchDown, bool isToucLeft, bool isToucRight, bool isToucUp) {
    hop::log("isTouchDown:%d , isToucLeft:%d, isToucRight:%d , isToucUp:%d", isTouchDown, isToucLeft, isToucRight,
             isToucUp);
    hop::log("m_pArrowDown isVisible:%d ", m_pArrowDown->isVisible());
    hop::log("m_pArrowLeft isVisible:%d", m_pArrowLeft->isVisible());
    hop::log("m_pArrowRight isVisible:%d", m_pArrowRight->isVisible());
    hop::log("m_pArrowUp isVisible:%d", m_pArrowUp->isVisible());
    const bool down = isTouchDown && m_pArrowDown->isVisible() && m_pArrowDown->getType() == Arrow::ARROW_DOWN;
    const bool left = isToucLeft && m_pArrowLeft->isVisible() && m_pArrowLeft->getType() == Arrow::ARROW_LEFT;
    const bool right = isToucRight && m_pArrowRight->isVisible() && m_pArrowRight->getType() == Arrow::ARROW_RIGHT;
    const bool up = isToucUp && m_pArrowUp->isVisible() && m_pArrowUp->getType() == Arrow::ARROW_UP;
    // Leaves before anything is changed, so a refused direction keeps the arrows and the hint on
    // show.
    if (!(down || left || right || up)) return false;
    // With the arrows gone, another move is refused until showArrow brings them back, so one slide
    // cannot be started on top of another.
    for (Arrow* arrow : {m_pArrowUp, m_pArrowDown, m_pArrowLeft, m_pArrowRight}) arrow->setVisible(false);
    hideHint();
    if (!m_player || !m_currentCell) return false;
    // The step is recorded with the cell being left, so it has to be read before the player moves
    // and the current cell changes.
    const int p = indexOf(m_currentCell);
    StepManager* steps = StepManager::getInstance();
    if (down) {
        steps->setStep(p, StepManager::STEP_DOWN);
        m_player->setPlayerState(Player::MoveDown);
    }
    if (left) {
        steps->setStep(p, StepManager::STEP_LEFT);
        m_player->setPlayerState(Player::MoveLeft);
    }
    if (right) {
        steps->setStep(p, StepManager::STEP_RIGHT);
        m_player->setPlayerState(Player::MoveRight);
    }
    if (up) {
        steps->setStep(p, StepManager::STEP_UP);
        m_player->setPlayerState(Player::MoveUp);
    }
    return true;
}

// Starts the game on one cell, from a tap, the Enter key or a replay. It works once per board: as
// soon as a cell is current, further calls return false.
bool GroundLayer::seleckStartRolePlace(int index) {
    if (m_currentCell) return false;
    GroundCell* cell = getCellAt(index);
    if (!cell) {
        hop::log("GroundLayer: no cell at place %d to start on", index);
        return false;
    }
    StepManager::getInstance()->setStep(index, StepManager::STEP_START);
    if (m_startHighlight >= 0 && m_startHighlight < static_cast<int>(m_cells.size()) && m_cells[m_startHighlight]) {
        m_cells[m_startHighlight]->setColor(hop::Color3B(255, 255, 255));  // a tap chose while keys pointed
    }
    m_startHighlight = -1;
    // Set before the turn begins, so a second tap during its half second cannot choose another
    // start.
    m_currentCell = cell;
    hideHint();
    GameSound::play("stoneflip.wav");
    cell->runAction(hop::Sequence::create({hop::RotateTo::create(0.5f, hop::Vec3(180.0f, 0.0f, 0.0f)),
                                           hop::CallFunction::create([this] { setCurrentCellTypeOK(); }),
                                           hop::CallFunction::create([this, cell] { decoratorOpe(cell, cell); })}));
    return true;
}

// Chooses the start cell, or notes which arrow lies under the finger. Moves themselves wait for
// onTouchesEnded, when a tap can be told from a swipe.
void GroundLayer::onTouchesBegan(const std::vector<hop::Touch*>& touches, hop::Event*) {
    if (touches.empty() || !m_ready || m_playing) return;
    // Taken before the camera test, so swipes can still be measured when no camera is set for
    // picking.
    m_touchStart = convertToNodeSpace(touches.front()->getLocation());
    if (!m_camera) return;
    hop::Ray ray;
    UtilityHelper::getCameraToViewportRay(m_camera, touches.front()->getLocation(), &ray);
    if (!m_currentCell) {
        // Goes by index and stops at the first floor cell the ray meets, so one touch chooses one
        // cell.
        for (size_t i = 0; i < m_cells.size(); ++i) {
            GroundCell* cell = m_cells[i].get();
            if (cell && cell->getType() == GroundCell::CELL_FLOOR && ray.intersects(cell->getWorldBoundingBox())) {
                seleckStartRolePlace(static_cast<int>(i));
                break;
            }
        }
    }
    // An arrow acts on a tap only: which one the finger came down on is kept for the touch's end,
    // where a touch that moved past the swipe threshold is a swipe in its own direction instead.
    m_touchArrow = -1;
    // Hidden arrows are still children of the board at their last place, so visibility is tested
    // before the ray.
    for (Arrow* arrow : {m_pArrowUp, m_pArrowDown, m_pArrowLeft, m_pArrowRight}) {
        if (arrow->isVisible() && ray.intersects(arrow->getWorldBoundingBox())) {
            m_touchArrow = arrow->getType();
            break;
        }
    }
}

// Moves the keyboard's start marker by one floor cell, with a step of 1 or -1, or confirms it with
// 0.
void GroundLayer::moveStartHighlight(int step) {
    const hop::Color3B plain(255, 255, 255);
    const int count = static_cast<int>(m_cells.size());
    auto isFloor = [this](int i) { return m_cells[i] && m_cells[i]->getType() == GroundCell::CELL_FLOOR; };
    if (step == 0) {
        // Enter: start on the highlighted cell, as a tap on it would.
        if (m_startHighlight < 0 || m_startHighlight >= count || !isFloor(m_startHighlight)) return;
        m_cells[m_startHighlight]->setColor(plain);
        const int index = m_startHighlight;
        m_startHighlight = -1;
        seleckStartRolePlace(index);
        return;
    }
    // Walks round the board until it meets a floor cell. Adding count keeps the remainder from
    // going negative: with 12 places, -1 from place 0 gives 11, and 1 from place 11 gives 0. The
    // limit on tries ends the search on a board without floor.
    int next = m_startHighlight;
    for (int tries = 0; tries < count; ++tries) {
        // The first key press lands on the first (or last) floor cell.
        next = next < 0 ? (step > 0 ? 0 : count - 1) : (next + step + count) % count;
        if (isFloor(next)) break;
    }
    // Reached without a floor cell, or with no cells at all, this keeps the old marker as it is.
    if (next < 0 || next >= count || !isFloor(next)) return;
    if (m_startHighlight >= 0 && m_startHighlight < count && m_cells[m_startHighlight]) {
        m_cells[m_startHighlight]->setColor(plain);
    }
    m_startHighlight = next;
    m_cells[next]->setColor(hop::Color3B(255, 214, 90));
    hop::log("GroundLayer: start cell %d highlighted", next);
}

// The result says whether the key belongs to the board, not whether something moved: a known key
// returns true even while the board is rising or a replay runs.
bool GroundLayer::onMoveKey(hop::KeyCode code) {
    using hop::KeyCode;
    const bool left = code == KeyCode::Left || code == KeyCode::A;
    const bool right = code == KeyCode::Right || code == KeyCode::D;
    const bool down = code == KeyCode::Down || code == KeyCode::S;
    const bool up = code == KeyCode::Up || code == KeyCode::W;
    const bool enter = code == KeyCode::Enter;
    if (!left && !right && !down && !up && !enter) return false;
    if (!m_ready || m_playing) return true;
    if (!m_currentCell) {
        // Before the start, the keys walk through the places in index order: right and down go
        // forward, left and up go back.
        moveStartHighlight(enter ? 0 : (right || down) ? 1 : -1);
        return true;
    }
    if (enter) return true;
    // The same turn of the board as a swipe's: screen left is a move down the board, and so on.
    checkSildeHandle(left, up, down, right);
    return true;
}

void GroundLayer::onTouchesMoved(const std::vector<hop::Touch*>&, hop::Event*) {}

// Tells a swipe from a tap and turns it into a step code. The longer axis wins and has to exceed
// 10 units; an equal diagonal counts as horizontal. A move of 30 left and 12 down is a left swipe,
// so STEP_DOWN.
void GroundLayer::onTouchesEnded(const std::vector<hop::Touch*>& touches, hop::Event*) {
    if (touches.empty() || m_playing) return;
    // The noted arrow is taken and cleared at once, so it cannot act on a later touch.
    const int tappedArrow = m_touchArrow;
    m_touchArrow = -1;
    const hop::Vec2 end = convertToNodeSpace(touches.front()->getLocation());
    const float dx = std::abs(end.x - m_touchStart.x);
    const float dy = std::abs(end.y - m_touchStart.y);
    // The board lies turned a quarter on the screen, so a screen direction is another board
    // direction, on purpose: left is down the board, right is up, down is right, up is left.
    int code = -1;
    if (dx > 10.0f && dx >= dy) {
        if (end.x < m_touchStart.x) {
            hop::log("向左移动");
            code = StepManager::STEP_DOWN;
        } else {
            hop::log("向右移动");
            code = StepManager::STEP_UP;
        }
    } else if (dy > 10.0f && dx <= dy) {
        // The y axis grows upwards here, so a smaller end value is a swipe down.
        if (end.y < m_touchStart.y) {
            hop::log("向下移动");
            code = StepManager::STEP_RIGHT;
        } else {
            hop::log("向上移动");
            code = StepManager::STEP_LEFT;
        }
    } else if (tappedArrow >= 0) {
        code = tappedArrow;  // arrow types and step codes share their numbers
    }
    // A short touch that met no arrow has no meaning, apart from a start cell already chosen when
    // it began.
    if (code < 0) return;
    // While the player slides or lands the swipe is kept for when it comes to rest.
    if (m_currentCell && !(m_player && m_player->getPlayerState() == Player::Idle)) {
        // One move is kept; a later swipe during the same slide replaces it.
        m_queuedMove = code;
        return;
    }
    moveToward(code);
}

// Turns one step code into the four flags, of which at most one is true.
bool GroundLayer::moveToward(int code) {
    return checkSildeHandle(code == StepManager::STEP_DOWN, code == StepManager::STEP_LEFT,
                            code == StepManager::STEP_RIGHT, code == StepManager::STEP_UP);
}

// The queue is emptied before the move is tried, so a swipe that the board refuses is dropped and
// not tried again at the next rest.
bool GroundLayer::playQueuedMove() {
    const int code = m_queuedMove;
    m_queuedMove = -1;
    if (code < 0 || m_playing) return false;
    return moveToward(code);
}

// ---- Replay ---------------------------------------------------------------------------------------

void GroundLayer::setRecordState(RecordState state) {
    // Normal play passes through here from initEnd, so the call must do nothing unless this board
    // is a replay.
    if (!m_playing) return;
    switch (state) {
    case RECORD_START:
        m_recordEnded = false;
        m_replayFirstStep = true;
        // Loads the steps for this board's level. They are used up from the front, one by one, as
        // the replay advances.
        m_replaySteps = StepManager::getInstance()->getLevelPromptSteps(m_level);
        playRecord();
        break;
    case RECORD_NEXT: playRecord(); break;
    case RECORD_END: endRecord(); break;
    }
}

void GroundLayer::endRecord() {
    // A replay can end by running out of steps, by a step that fails, by getting stuck or by a
    // fall. Whichever comes first reports it, and the others stop here.
    if (m_recordEnded) return;
    m_recordEnded = true;
    m_replaySteps.clear();
    if (getParent()) runAction(hop::CallFunction::create([] { GameScene::gameRecordEnd(); }));
}

// Plays one step per call and returns, leaving the rest for the next RECORD_NEXT. The loop goes
// round again just to pass over steps with an unknown direction.
void GroundLayer::playRecord() {
    if (m_recordEnded) return;
    while (!m_replaySteps.empty()) {
        // A copy, not a reference, because the next line erases the element.
        const hop::Value step = m_replaySteps.front();
        m_replaySteps.erase(m_replaySteps.begin());
        // A malformed entry keeps -1 for both values and so falls into the default case, where it
        // is skipped.
        int position = -1;
        int direction = -1;
        if (step.getType() == hop::Value::Type::Vector && step.asValueVector().size() >= 2) {
            position = step.asValueVector()[0].asInt();
            direction = step.asValueVector()[1].asInt();
        }
        hop::log("step 位置:%d,方向:%d", position, direction);
        bool started = false;
        switch (direction) {
        case StepManager::STEP_UP: started = checkSildeHandle(false, false, false, true); break;
        case StepManager::STEP_DOWN: started = checkSildeHandle(true, false, false, false); break;
        case StepManager::STEP_LEFT: started = checkSildeHandle(false, true, false, false); break;
        case StepManager::STEP_RIGHT: started = checkSildeHandle(false, false, true, false); break;
        case StepManager::STEP_START: started = seleckStartRolePlace(position); break;
        default:
            hop::logWarning("GroundLayer: a step with the direction %d is skipped", direction);
            // Applies to the while loop, not the switch, so skipped entries do not use up the
            // first-step report below.
            continue;
        }
        // The controller hears once whether the replay got going, judged by the first step with a
        // known direction.
        if (m_replayFirstStep) {
            m_replayFirstStep = false;
            if (started) {
                GameController::getInstance()->onReplayStarted();
            } else {
                GameController::getInstance()->onReplayUnavailable();
            }
        }
        // A step that cannot be carried out leaves the player still: the replay ends here.
        if (!started) endRecord();
        return;
    }
    // Also reached when the record had entries but every one of them was skipped.
    if (m_replayFirstStep) {
        m_replayFirstStep = false;
        GameController::getInstance()->onReplayUnavailable();  // an empty record shows nothing
    }
    endRecord();  // nothing left to play while the player rests: the replay is over
}

// ---- Hint -----------------------------------------------------------------------------------------

bool GroundLayer::showHint(int position, int code) {
    // Finds the cell the hint should stand over: the given position for a start, or else the
    // neighbour of the current cell in the step's direction. In the second case the position is
    // not used.
    GroundCell* target = nullptr;
    float turn = 0.0f;
    if (code == StepManager::STEP_START) {
        target = getCellAt(position);
    } else if (m_currentCell && code >= StepManager::STEP_UP && code <= StepManager::STEP_RIGHT) {
        // The three tables are indexed by step code, so they follow the order up, down, left,
        // right. From column 2, row 1, a step right leads to column 3, row 1, with a turn of -90
        // degrees.
        static const int columnStep[4] = {0, 0, -1, 1};
        static const int rowStep[4] = {1, -1, 0, 0};
        static const float turns[4] = {0.0f, 180.0f, 90.0f, -90.0f};  // as the four arrows lie
        const int column = m_currentCell->getIndexX() + columnStep[code];
        const int row = m_currentCell->getIndexY() + rowStep[code];
        if (isInside(column, row)) target = getNextCell(column, row);
        turn = turns[code];
    }
    // A false result also tells the HUD not to charge for the hint.
    if (!target) return false;
    // Made at the first hint and reused afterwards. It is separate from the four move arrows, so
    // showing it does not permit a move.
    if (!m_hintArrow) {
        m_hintArrow = Arrow::create(Arrow::ARROW_UP);
        if (!m_hintArrow) return false;
        m_hintArrow->setCameraMask(getCameraMask(), true);
        m_hintArrow->setColor(hop::Color3B(120, 255, 140));  // green: the move arrows stay as they are
        addChild(m_hintArrow);
    }
    // Ends the pulse of an earlier hint; otherwise two endless scale actions would work against
    // each other.
    m_hintArrow->stopAllActions();
    m_hintArrow->setVisible(true);
    m_hintArrow->setRotation3D(hop::Vec3(0.0f, turn, 0.0f));
    // Above the arrows of the moves, so that it reads as the one to take.
    m_hintArrow->setPosition3D(target->getPosition3D() + hop::Vec3(0.0f, 3.0f, 0.0f));
    m_hintArrow->setScale(1.0f);
    // One beat lasts 0.8 s and repeats until hideHint stops it, which happens when a move or a
    // start is accepted.
    m_hintArrow->runAction(hop::RepeatForever::create(hop::Sequence::create(
        {hop::EaseSineInOut::create(hop::ScaleTo::create(0.4f, 1.3f)),
         hop::EaseSineInOut::create(hop::ScaleTo::create(0.4f, 0.9f))})));
    return true;
}

void GroundLayer::hideHint() {
    if (!m_hintArrow) return;
    m_hintArrow->stopAllActions();
    m_hintArrow->setVisible(false);
}

Arrow* GroundLayer::getHintArrow() const { return m_hintArrow && m_hintArrow->isVisible() ? m_hintArrow : nullptr; }

// ---- Pick-ups -------------------------------------------------------------------------------------

std::vector<float> GroundLayer::getDecoratorWeights(int difficulty) {
    // Above 90 the weights would add up to more than one.
    const double l = std::min(std::max(difficulty, 1), 90);
    // Up to 11 there are three outcomes: gold, heart, nothing. At 10 they weigh 0.08, 0.01 and
    // 0.91. The last one takes the remainder, so the sum is 1.
    if (l <= 11) return {static_cast<float>(0.008 * l), static_cast<float>(0.001 * l),
                         static_cast<float>(1.0 - 0.008 * l - 0.001 * l)};
    // From 12 on, big gold is third and nothing moves to fourth. At 50 the weights are 0.4, 0.05,
    // 0.1 and 0.45; at 90 nothing is down to 0.01.
    return {static_cast<float>(0.008 * l), static_cast<float>(0.001 * l), static_cast<float>(0.002 * l),
            static_cast<float>(1.0 - 0.008 * l - 0.001 * l - 0.002 * l)};
}

// Draws at most one pick-up for a cell. The chance follows the controller's difficulty, while the
// test for a paying level uses this board's own level.
void GroundLayer::generateDecorator(GroundCell* cell) {
    if (!cell) return;
    if (!GameController::getInstance()->isPayingLevel(m_level)) return;  // a level played again
    const int level = std::min(std::max(GameController::getInstance()->getDifficultLevel(), 1), 90);
    std::vector<float> weights = getDecoratorWeights(level);
    hop::RefPtr<AlisaMethod> sampler(AlisaMethod::createWithPercentArray(weights));
    if (!sampler) return;
    Decorator::DecoratorType type = Decorator::DECORATOR_NONE;
    // The branches ask the sampler again, so they rely on one sampler keeping one index. The order
    // matches getDecoratorWeights. Index 2 is big gold only above level 11, so both limits must
    // change together.
    if (sampler->getRandomIndex() == 0) {
        type = Decorator::DECORATOR_GOLD;
    } else if (sampler->getRandomIndex() == 1) {
        type = Decorator::DECORATOR_HEART;
    } else if (level > 11 && sampler->getRandomIndex() == 2) {
        type = Decorator::DECORATOR_BIG_GOLD;
    }
    if (type != Decorator::DECORATOR_NONE) putDecorator(cell, type);
}

// Creates the new pick-up before erasing the old one, so a failed creation leaves the place as it
// was. A place holds one pick-up at most.
Decorator* GroundLayer::putDecorator(GroundCell* cell, Decorator::DecoratorType type) {
    if (!cell) return nullptr;
    Decorator* decorator = Decorator::create(type);
    if (!decorator) return nullptr;
    eraseDecorator(indexOf(cell));
    // Hangs below the cell, which hides it under the stone until the turn brings it up.
    decorator->setPosition3D(hop::Vec3(0.0f, -4.0f, 0.0f));
    if (type != Decorator::DECORATOR_BIG_GOLD) decorator->setRotation3D(hop::Vec3(180.0f, 0.0f, 0.0f));
    cell->addChild(decorator);
    // The type is kept in the cell and the node in the table; decoratorOpe needs both to pay.
    cell->setDeType(type);
    m_decorators[indexOf(cell)] = decorator;
    // A steady spin of 180 degrees a second, so a full round takes 2 s.
    decorator->runAction(hop::RepeatForever::create(hop::RotateBy::create(1.0f, hop::Vec3(0.0f, 180.0f, 0.0f))));
    return decorator;
}

void GroundLayer::decoratorOpe(hop::Node*, GroundCell* cell) {
    // The cell given is the one whose flip just ended; the current cell may already be the next
    // one (a jump lands as the pad's turn ends), so the pick-up is read from the cell itself.
    if (!cell || cell->getDetype() == Decorator::DECORATOR_NONE) return;
    const int index = indexOf(cell);
    auto it = m_decorators.find(index);
    // The cell keeps its type after the pick-up is taken, so the missing table entry is what stops
    // a second payment.
    if (it == m_decorators.end()) return;
    // Out of the table at once, so a second flip of the place can never pay again; the action
    // keeps the pick-up alive until it has flown away.
    hop::RefPtr<Decorator> decorator = it->second;
    m_decorators.erase(it);
    // Under a turned cell the cell's down is the world's up; lifted onto the board it is not.
    const float rise = decorator->getParent() == this ? 12.0f : -12.0f;
    decorator->runAction(hop::Sequence::create(
        {hop::Spawn::create({hop::EaseBackInOut::create(
                                 hop::MoveTo::create(0.7f, decorator->getPosition3D() + hop::Vec3(0.0f, rise, 0.0f))),
                             hop::EaseBackInOut::create(hop::ScaleTo::create(0.7f, 0.5f))}),
         hop::CallFunction::create([decorator] { decorator->removeFromParent(); })}));
    hop::EventDispatcher* events = hop::Director::getInstance()->getEventDispatcher();
    // Pays as the flight begins, not when it ends, so leaving the board during those 0.7 s loses
    // nothing. Each amount is stored before its event is sent.
    switch (cell->getDetype()) {
    case Decorator::DECORATOR_GOLD:
        GameSound::play("pickupgold.wav");
        StoredCounter::add(KEY_USER_GOLD_NUM, 1);
        events->dispatchCustomEvent(EVENT_GOLD_CHANGE);
        break;
    case Decorator::DECORATOR_BIG_GOLD:
        GameSound::play("pickupgold.wav");
        StoredCounter::add(KEY_USER_GOLD_NUM, 5);
        events->dispatchCustomEvent(EVENT_GOLD_CHANGE);
        break;
    case Decorator::DECORATOR_HEART:
        GameSound::play("pickupheart.wav");
        StoredCounter::add(KEY_USER_HEART_NUM, 1);
        events->dispatchCustomEvent(EVENT_HEART_CHANGE);
        break;
    default: break;
    }
}

// Moves a pick-up from its cell to the board without a visible jump, so hiding the cell does not
// hide it. It stays in the table, where decoratorOpe finds it next.
void GroundLayer::liftDecorator(GroundCell* cell) {
    Decorator* decorator = getDecorator(indexOf(cell));
    if (!decorator || decorator->getParent() != cell) return;
    // Works out where the pick-up stands in the board's space; the 1 in the fourth place lets the
    // cell's position count. For a cell scaled to 0.9 and fully turned, 4 units below becomes 3.6
    // above.
    const hop::Vec4 at = cell->getNodeToParentTransform() * hop::Vec4(decorator->getPosition3D(), 1.0f);
    // Holds a reference over the moment when the pick-up has no parent.
    hop::RefPtr<Decorator> keep(decorator);
    decorator->removeFromParent(false);  // keeps its spin
    decorator->setPosition3D(hop::Vec3(at));
    decorator->setRotation3D(hop::Vec3(0.0f));
    addChild(decorator);
}

// Removes a pick-up without paying for it or flying it away, in contrast to decoratorOpe. An index
// without one is ignored.
void GroundLayer::eraseDecorator(int index) {
    auto it = m_decorators.find(index);
    if (it == m_decorators.end()) return;
    hop::RefPtr<Decorator> decorator = it->second;
    m_decorators.erase(it);
    decorator->stopAllActions();
    decorator->removeFromParent();
}

// Null means the place had no pick-up or it has already been taken.
Decorator* GroundLayer::getDecorator(int index) const {
    auto it = m_decorators.find(index);
    return it == m_decorators.end() ? nullptr : it->second.get();
}
