// The maze board: the grid of cells of one level built from its map, the four arrows, the
// player once placed, the pick-ups under the cells, touch input and the help replay.
#pragma once

#include "maze/Arrow.h"
#include "maze/GroundCell.h"
#include "world/Decorator.h"

#include "engine/core/Layer.h"
#include "engine/core/RefCounted.h"
#include "engine/data/Value.h"

#include <map>
#include <string>
#include <vector>

namespace hop {
class TileMap;
struct TileMapObject;
class Camera;
class Event;
class Touch;
enum class KeyCode;
}  // namespace hop

class Player;

class GroundLayer : public hop::Layer {
public:
    /// Where the help replay is: load the record and play its first step, play the next, end.
    enum RecordState { RECORD_START = 0, RECORD_NEXT = 1, RECORD_END = 2 };

    /// The board of a level; `playing` makes it a help replay (no pick-ups, no user input).
    /// Null when the level's map cannot be read or has no object group, or an arrow is missing.
    static GroundLayer* create(int level, bool playing);
    ~GroundLayer() override;

    // ---- Construction and lookups ---------------------------------------------------------------
    /// Builds the board: cells rising into place, arrows, the touch listener, the start-up delay.
    bool init(int level);
    /// The cell at index row * mapWidth + column (null for a place without a cell); the caller
    /// keeps the place on the board.
    GroundCell* getNextCell(int column, int row) const;
    /// The cell of a place index, or null (also outside the list).
    GroundCell* getCellAt(int index) const;
    /// The walkable neighbours of a cell, below, above, left, right; none before the player is placed.
    std::vector<GroundCell*> getNeighborCells(GroundCell* cell) const;
    /// The map size in places (width = columns, height = rows).
    hop::Size getMapSize() const { return m_mapSize; }
    float getCellRadius() const { return m_cellRadius; }
    /// The larger of cell radius * rows and cell radius * columns.
    float getGroundRadius() const;
    /// The centre of the board, where the camera aims.
    const hop::Vec3& getOffset() const { return m_offset; }
    /// Every place in row-major order, with null for a place without a cell.
    const std::vector<hop::RefPtr<GroundCell>>& getCells() const { return m_cells; }
    int getLevel() const { return m_level; }

    void setCamera(hop::Camera* camera) { m_camera = camera; }
    hop::Camera* getCamera() const { return m_camera; }
    void setPlaying(bool playing) { m_playing = playing; }
    bool getPlaying() const { return m_playing; }
    bool isReady() const { return m_ready; }
    /// End of the start-up delay: input is accepted and the replay starts.
    void initEnd();

    Player* getPlayer() const { return m_player; }
    GroundCell* getCurrentCell() const { return m_currentCell; }
    Arrow* getArrow(Arrow::ArrowType type) const;

    // ---- Rules ----------------------------------------------------------------------------------
    /// Flips the cell the player has just landed on after an ordinary hop (0.3 s turn).
    void flipIndexCell(int column, int row);
    /// Flips a cell reached by a teleport or a jump, or the teleport or jump cell itself.
    void carryCell(int column, int row);
    /// Settles the type of the current cell after its flip; creates the player on the first one.
    void setCurrentCellTypeOK();
    /// Judges the level when the player is at rest with nowhere to go.
    void checkWinOrLose();

    // ---- Input, arrows and replay ---------------------------------------------------------------
    /// Shows the arrows of the walkable neighbours of the current cell.
    void showArrow();
    /// Starts a move toward a visible arrow; true when a move was started.
    bool checkSildeHandle(bool isTouchDown, bool isToucLeft, bool isToucRight, bool isToucUp);
    /// The move keys (arrows and W A S D) are the four swipes in screen directions, under the
    /// rules of a swipe (nothing during a replay or before the board is ready). Before the start
    /// cell is chosen they move a highlight over the floor cells instead (right or down: the next
    /// one, left or up: the one before) and Enter starts on it, as a tap on it would. True when
    /// the key is one of them.
    bool onMoveKey(hop::KeyCode code);
    /// The place index of the highlighted start cell, or -1.
    int getStartHighlight() const { return m_startHighlight; }
    void moveStartHighlight(int step);
    /// Puts the player on the cell at a place index (once per board); true when placed.
    bool seleckStartRolePlace(int index);
    void setRecordState(RecordState state);
    void playRecord();

    // ---- Pick-ups -------------------------------------------------------------------------------
    /// The pick-up weights of a difficulty (0 counts as 1, above 90 as 90): gold, heart, then
    /// big gold above 11, then nothing.
    static std::vector<float> getDecoratorWeights(int difficulty);
    /// Hides a gold coin, big gold coin or heart under a cell, or nothing, at random.
    void generateDecorator(GroundCell* cell);
    /// Hangs a pick-up of a type under a cell (replacing one already there); null when it
    /// cannot be made.
    Decorator* putDecorator(GroundCell* cell, Decorator::DecoratorType type);
    /// Collects the pick-up of a cell that has just flipped: it flies away and the wallet is paid.
    void decoratorOpe(hop::Node* node, GroundCell* cell);
    /// Drops the pick-up of a place from the table and from its cell.
    void eraseDecorator(int index);
    /// The pick-up lying under a place, or null.
    Decorator* getDecorator(int index) const;

    // ---- Touch callbacks ------------------------------------------------------------------------
    void onTouchesBegan(const std::vector<hop::Touch*>& touches, hop::Event* event);
    void onTouchesMoved(const std::vector<hop::Touch*>& touches, hop::Event* event);
    void onTouchesEnded(const std::vector<hop::Touch*>& touches, hop::Event* event);

protected:
    GroundLayer() = default;

private:
    // The base's init() stays hidden from callers; the overload above initialises this class.
    using hop::Layer::init;

    /// The cells of a map whose object count matches its size; a map that does not leaves the board empty.
    void buildBoard(const hop::TileMap& map, const std::string& mapName);
    /// One place of the board: its cell (and a double cell's second), rising into place.
    void placeCell(const hop::TileMapObject& object, int index, int row, int column, const std::string& mapName);
    bool createArrows();
    void listenToTouches();
    void riseCell(GroundCell* cell, const hop::Vec3& place);
    void showArrowAt(Arrow* arrow, GroundCell* cell);
    bool isInside(int column, int row) const;
    int indexOf(const GroundCell* cell) const;
    /// Ends a replay once: the record-end event follows, later calls do nothing.
    void endRecord();

    std::vector<hop::RefPtr<GroundCell>> m_cells;
    int m_startHighlight = -1;  // place index of the floor cell the keys point at
    GroundCell* m_currentCell = nullptr;  // a cell of the list (or a revive cell's owner); lives with the board
    Arrow* m_pArrowUp = nullptr;           // the four arrows are children of the board
    Arrow* m_pArrowDown = nullptr;
    Arrow* m_pArrowLeft = nullptr;
    Arrow* m_pArrowRight = nullptr;
    Player* m_player = nullptr;            // a child of the board once placed
    hop::Size m_mapSize;
    float m_cellRadius = 5.0f;
    hop::Vec3 m_offset{0.0f};
    hop::Camera* m_camera = nullptr;       // the controller's camera, a child of the scene layer
    hop::Vec2 m_touchStart{0.0f};
    int m_level = -1;
    bool m_playing = false;
    bool m_ready = false;
    bool m_recordEnded = false;
    hop::ValueVector m_replaySteps;
    std::map<int, hop::RefPtr<Decorator>> m_decorators;
};
