// A decorator in the run: a bird's flight toward the runner, and the contact of birds and planes
// with the runner. Pick-ups and the checkpoint need none of this and stay plain decorators.
#pragma once

#include "world/Decorator.h"

class RunDecorator : public Decorator {
public:
    /// A decorator of the run whose cells have base radius cellRadius (a bird flies at twice it
    /// and is refused, null and logged, without a radius above 0).
    static RunDecorator* create(DecoratorType type, float cellRadius);

    float getFlightTime() const { return m_flightTime; }

    /// Called by the decorator's pattern layer each frame: a bird flies toward the runner on a
    /// swing; birds and planes kill the runner they touch, or are smashed by a sped-up one.
    /// Nothing without a run's terrain layer or while the update flag is clear.
    void update(float dt) override;

private:
    RunDecorator() = default;
    /// A bird's or plane's contact with the runner.
    void checkRunnerContact();

    float m_cellRadius = 0.0f;
    float m_flightTime = 0.0f;
};
