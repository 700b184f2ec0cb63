// Weighted random index sampler (Vose's alias method): one build per choice, O(1) draws.
#pragma once

#include "engine/core/RefCounted.h"

#include <cstdarg>
#include <cstdint>
#include <vector>

/// "Alisa" is the game's own spelling of "alias", kept as the sampler's name.
class AlisaMethod : public hop::RefCounted {
public:
    ~AlisaMethod() override;

    /// Two outcomes: index 0 with p, index 1 with 1 - p.
    static AlisaMethod* createWithOnePercent(float p);
    /// Two outcomes with the given chances (they should sum to exactly 1).
    static AlisaMethod* createWithTwoPercent(float p1, float p2);
    /// Chances p0, p1, ... ended by a value outside [0, 1) (callers pass -1). The first is a
    /// double because va_start on a parameter that undergoes promotion (a float) is undefined.
    static AlisaMethod* create(double p0, ...);
    static AlisaMethod* createWithVariableList(float p0, va_list args);
    /// Any number of outcomes; the vector is worked on in place (it ends scaled and reduced).
    static AlisaMethod* createWithPercentArray(std::vector<float>& percents);

    bool initWithPercent(float p);
    bool initWithTwoPercent(float p1, float p2);
    bool initWithPercentVariableList(float p0, va_list args);
    bool initWithPercentArray(std::vector<float>& percents);

    /// An index in [0, n - 1] drawn with the built chances.
    int getRandomIndex();

    void printProbArray() const;
    void printAlisaArray() const;

    const std::vector<float>& getProbArray() const { return m_probArray; }
    const std::vector<int32_t>& getAlisaArray() const { return m_alisaArray; }

private:
    AlisaMethod() = default;

    std::vector<float> m_probArray;
    std::vector<int32_t> m_alisaArray;
};
