// A small 3D object placed in a level: a pick-up (heart, gold, big gold), a flying obstacle
// (bird, plane) or the run's checkpoint. Its kind, model, set-up and fake shadow; the maze places
// and collects hearts and gold, and the run's flight and contact build on this class
// (runner/RunDecorator).
#pragma once

#include "effects/EffectSprite3D.h"

class Decorator : public EffectSprite3D {
public:
    /// Decorator kinds; the values are what code and data use.
    enum DecoratorType {
        DECORATOR_HEART = 0,
        DECORATOR_GOLD = 1,
        DECORATOR_BIG_GOLD = 2,
        DECORATOR_BIRD = 3,
        DECORATOR_PLANE = 4,
        DECORATOR_CHECKPOINT = 5,
        DECORATOR_NONE = 6,  ///< never created: a maze cell's mark for "nothing here"
    };

    /// A decorator with its model, set-up, outline and light mask 1. A bird stands at twice the
    /// run's cell base radius, so it is refused (null, logged) without a radius above 0; every
    /// other kind can be made anywhere. A model that cannot be loaded leaves the decorator without
    /// a model; it is still returned.
    static Decorator* create(DecoratorType type, float cellRadius = 0.0f);
    ~Decorator() override;

    DecoratorType getType() const { return m_type; }
    void setType(DecoratorType type) { m_type = type; }
    float getRadius() const { return m_radius; }

    // Flags of the run's per-frame behaviour
    bool getNeedToCollision() const { return m_needToCollision; }
    void setNeedToCollision(bool need) { m_needToCollision = need; }
    bool getNeedToUpdate() const { return m_needToUpdate; }
    void setNeedToUpdate(bool need) { m_needToUpdate = need; }

    /// Gives the decorator a fake shadow on a layer ("fakeshadow.c3b", faded in after 3 s);
    /// a null layer does nothing; a missing model logs "create fake shadow failed!".
    void setFakeShadow(hop::Node* layer);
    hop::Node* getFakeShadow() const { return m_fakeShadow; }

protected:
    Decorator() = default;
    /// Loads the kind's model and places it; a bird's height is twice cellRadius.
    bool setUp(DecoratorType type, float cellRadius);
    /// Whether a decorator of this kind can be made with that radius (logged when not).
    static bool canMake(DecoratorType type, float cellRadius);

private:
    DecoratorType m_type = DECORATOR_NONE;
    float m_radius = 0.0f;
    bool m_needToCollision = true;
    bool m_needToUpdate = false;
    hop::Node* m_fakeShadow = nullptr;  // a child of the layer given to setFakeShadow; removed by the destructor
};
