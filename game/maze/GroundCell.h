// One stone cell of the maze board: its kind, its place on the board and what it carries.
#pragma once

#include "effects/EffectSprite3D.h"
#include "world/Decorator.h"

#include <string>

class GroundCell : public EffectSprite3D {
public:
    /// The kind of a board place, as the map stores it.
    enum CellType {
        CELL_EMPTY = 0,     ///< invisible; a jump that ends here makes the player fall
        CELL_FLOOR = 1,     ///< flips to CELL_FLIPPED when stepped on
        CELL_FLIPPED = 2,   ///< a visited floor
        CELL_SOLID = 3,     ///< visible, never entered
        CELL_SPECIAL = 4,   ///< walkable and special but without a model: never created
        CELL_TELEPORT = 5,  ///< carries the player to the teleport of the same carry prop
        CELL_DOUBLE = 6,    ///< the first visit swaps it for its revive cell, a fresh floor
        CELL_JUMP = 7,      ///< launches the player two places further on
        CELL_SOLID_ALT = 8, ///< as CELL_SOLID
    };

    /// A cell of a level's board; null (logged) when its model cannot be loaded, which is
    /// always so for CELL_SPECIAL and for values outside the table.
    static GroundCell* create(int level, CellType type);
    ~GroundCell() override;

    // Kind
    /// Stores the kind and chooses the model file; the model already loaded is kept, so a
    /// flipped cell keeps its look. CELL_SPECIAL and unknown values leave the model file as is.
    void setType(CellType type);
    CellType getType() const { return m_type; }
    /// Teleport, jump pad or the model-less special kind.
    bool isSpeicalArtCell() const;
    /// Floor, double or special.
    bool isWalkCell() const;

    // Place and size
    int getIndexX() const { return m_indexX; }
    void setIndexX(int column) { m_indexX = column; }
    int getIndexY() const { return m_indexY; }
    void setIndexY(int row) { m_indexY = row; }
    float getRadius() const { return m_radius; }
    int getLevel() const { return m_level; }
    const std::string& getModelFile() const { return m_modelFile; }

    // What the cell carries
    void setCarryProp(int carryProp) { m_carryProp = carryProp; }
    int getCarryProp() const { return m_carryProp; }
    /// The hidden second cell of a double cell; not owned (the board holds it as a child).
    void setReviveCell(GroundCell* cell) { m_reviveCell = cell; }
    GroundCell* getReviveCell() const { return m_reviveCell; }
    void setDeType(Decorator::DecoratorType type) { m_deType = type; }
    Decorator::DecoratorType getDetype() const { return m_deType; }

protected:
    explicit GroundCell(int level) : m_level(level) {}
    /// Loads the model chosen by the type; false when there is none or it cannot be loaded.
    bool init() override;

private:
    GroundCell* m_reviveCell = nullptr;  // a sibling under the board, which outlives the link
    float m_radius = 0.0f;
    CellType m_type = CELL_EMPTY;
    int m_indexX = 0;
    int m_indexY = 0;
    int m_carryProp = -1;
    std::string m_modelFile;
    int m_level = 0;
    Decorator::DecoratorType m_deType = Decorator::DECORATOR_NONE;
};
