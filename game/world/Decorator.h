// A small 3D object placed in a level: a pick-up (heart, gold, big gold), a flying obstacle
// (bird, plane) or the run's checkpoint. The maze places and collects hearts and gold; the
// runner's side (flight, contact with the runner) builds on the same class.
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

    /// A decorator with its model, set-up, outline and light mask 1. A bird is refused (null,
    /// logged) while no run has a terrain layer, because its height is twice the run's cell
    /// radius; every other kind can be made anywhere. A model that cannot be loaded leaves the
    /// decorator without a model; it is still returned.
    static Decorator* create(DecoratorType type);
    ~Decorator() override;

    DecoratorType getType() const { return m_type; }
    void setType(DecoratorType type) { m_type = type; }
    float getRadius() const { return m_radius; }

    // Flags of the run's per-frame behaviour
    bool getNeedToCollision() const { return m_needToCollision; }
    void setNeedToCollision(bool need) { m_needToCollision = need; }
    bool getNeedToUpdate() const { return m_needToUpdate; }
    void setNeedToUpdate(bool need) { m_needToUpdate = need; }
    float getFlightTime() const { return m_flightTime; }

    /// Gives the decorator a fake shadow on a layer ("fakeshadow.c3b", faded in after 3 s);
    /// a null layer does nothing; a missing model logs "create fake shadow failed!".
    void setFakeShadow(hop::Node* layer);
    hop::Node* getFakeShadow() const { return m_fakeShadow; }

    /// The run's per-frame behaviour, called by the decorator's pattern layer: a bird flies toward
    /// the runner on a swing; birds and planes kill the runner they touch, or are smashed by a
    /// sped-up one. Nothing without a run's terrain layer or while the update flag is clear.
    void update(float dt) override;

    // The run world's cell base radius R (0 while no run has a terrain layer). The run
    // controller sets it when it builds its terrain layer and clears it when it tears it down.
    static void setTerrainCellRadius(float radius) { s_terrainCellRadius = radius; }
    static float getTerrainCellRadius() { return s_terrainCellRadius; }

protected:
    Decorator() = default;
    float m_flightTime = 0.0f;

private:
    bool setUp();
    /// A bird's or plane's contact with the runner.
    void checkRunnerContact();

    static float s_terrainCellRadius;

    DecoratorType m_type = DECORATOR_NONE;
    float m_radius = 0.0f;
    bool m_needToCollision = true;
    bool m_needToUpdate = false;
    hop::Node* m_fakeShadow = nullptr;  // a child of the layer given to setFakeShadow; removed by the destructor
};
