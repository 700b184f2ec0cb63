// One platform block of the runner's track: a 3D model with a cell type.
#pragma once

#include "effects/EffectSprite3D.h"

#include <cstdint>
#include <string>

class TerrainCell : public EffectSprite3D {
public:
    /// Only type 2 means something: a rising cell of type 2 may carry a decorator.
    enum CellType : int32_t {
        CELL_DECORATED = 2,
        CELL_DEFAULT = 3,  ///< the type before the catalogue's is set
    };

    /// A cell of the model file ("terrain1.c3b"), outlined and lit by the lights of flag 2; null
    /// when the model cannot be loaded.
    static TerrainCell* create(const std::string& modelFile);
    ~TerrainCell() override;

    CellType getType() const { return m_type; }
    void setType(CellType type) { m_type = type; }

protected:
    TerrainCell() = default;

private:
    CellType m_type = CELL_DEFAULT;
};
