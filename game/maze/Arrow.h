// One of the four direction arrows the maze board shows on the cells the player can move to.
#pragma once

#include "effects/EffectSprite3D.h"

class Arrow : public EffectSprite3D {
public:
    /// The board direction an arrow marks.
    enum ArrowType { ARROW_UP = 0, ARROW_DOWN = 1, ARROW_LEFT = 2, ARROW_RIGHT = 3 };

    /// An arrow of "arrow.c3b" textured with "arrow.png"; null when the model cannot be loaded.
    static Arrow* create(ArrowType type);
    ~Arrow() override;

    void setType(ArrowType type) { m_type = type; }
    ArrowType getType() const { return m_type; }
    void setIndexX(int column) { m_indexX = column; }
    int getIndexX() const { return m_indexX; }
    void setIndexY(int row) { m_indexY = row; }
    int getIndexY() const { return m_indexY; }
    float getRadius() const { return m_radius; }

protected:
    Arrow() = default;

private:
    float m_radius = 0.0f;
    ArrowType m_type = ARROW_UP;
    int m_indexX = 0;
    int m_indexY = 0;
};
