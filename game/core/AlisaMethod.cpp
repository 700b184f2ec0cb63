// Weighted random index sampler (Vose's alias method): one build per choice, O(1) draws.
#include "core/AlisaMethod.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <cmath>
#include <cfloat>
#include <deque>

// Draws an index from a set of weighted chances in constant time, after turning the chances into
// two tables. Every factory ends in initWithPercentArray, which alone fills the tables; a draw
// then picks a column evenly and takes either the column itself or its partner. A sampler must
// therefore be built before it is asked for an index.
AlisaMethod::~AlisaMethod() = default;

AlisaMethod* AlisaMethod::createWithOnePercent(float p) {
    return hop::createAutoreleased(new AlisaMethod(), [&](AlisaMethod* s) { return s->initWithPercent(p); });
}

AlisaMethod* AlisaMethod::createWithTwoPercent(float p1, float p2) {
    return hop::createAutoreleased(new AlisaMethod(), [&](AlisaMethod* s) { return s->initWithTwoPercent(p1, p2); });
}

AlisaMethod* AlisaMethod::create(double p0, ...) {
    va_list args;
    va_start(args, p0);
    AlisaMethod* sampler = createWithVariableList(static_cast<float>(p0), args);
    // The list is ended here, where it was started; the functions it is passed to only read from
    // it.
    va_end(args);
    return sampler;
}

AlisaMethod* AlisaMethod::createWithVariableList(float p0, va_list args) {
    return hop::createAutoreleased(new AlisaMethod(),
                                   [&](AlisaMethod* s) { return s->initWithPercentVariableList(p0, args); });
}

AlisaMethod* AlisaMethod::createWithPercentArray(std::vector<float>& percents) {
    return hop::createAutoreleased(new AlisaMethod(),
                                   [&](AlisaMethod* s) { return s->initWithPercentArray(percents); });
}

bool AlisaMethod::initWithPercent(float p) {
    HOP_ASSERT(p >= 0.0f && p <= 1.0f, "percent must between 0.0f-1.0f");
    return initWithTwoPercent(p, 1.0f - p);
}

bool AlisaMethod::initWithTwoPercent(float p1, float p2) {
    float sum = p1 + p2;
    // The comparison is exact, so the two values must add up to 1 in float arithmetic, as 0.25 and
    // 0.75 do.
    HOP_ASSERT(sum == 1.0f, "percent1 add percent2 must be 1.0f");
    std::vector<float> percents{p1, p2};
    return initWithPercentArray(percents);
}

bool AlisaMethod::initWithPercentVariableList(float p0, va_list args) {
    std::vector<float> percents{p0};
    float sum = p0;
    while (true) {
        // Variadic floats arrive promoted to double.
        float next = static_cast<float>(va_arg(args, double));
        // Written as a negation so that NaN ends the list too. Without an ending value the loop
        // would read past the arguments, which is undefined.
        if (!(next >= 0.0f && next < 1.0f)) break;
        percents.push_back(next);
        sum += next;
    }
    HOP_ASSERT(std::fabs(sum - 1.0f) < FLT_EPSILON, "the sum of those percents must be 1.0f");
    return initWithPercentArray(percents);
}

// Chances {0.5, 0.25, 0.25} scale to {1.5, 0.75, 0.75}. Columns 1 and 2 each keep 0.75 and borrow
// 0.25 from column 0, giving probabilities {1, 0.75, 0.75} and partners {0, 0, 0}.
bool AlisaMethod::initWithPercentArray(std::vector<float>& p) {
    const size_t n = p.size();
    std::deque<int32_t> small, large;
    for (size_t i = 0; i < n; ++i) {
        p[i] *= static_cast<float>(n);
        (p[i] < 1.0f ? small : large).push_back(static_cast<int32_t>(i));
    }
    m_probArray.assign(n, 0.0f);
    m_alisaArray.assign(n, 0);
    while (!small.empty() && !large.empty()) {
        int32_t l = small.front();
        small.pop_front();
        int32_t g = large.front();
        large.pop_front();
        m_probArray[l] = p[l];
        m_alisaArray[l] = g;
        // Column g pays for what column l lacks to reach 1, and is queued again by what it has
        // left.
        p[g] = p[g] - (1.0f - p[l]);
        (p[g] < 1.0f ? small : large).push_back(g);
    }
    // Whatever remains in either queue has no partner, and differs from 1 only by rounding when
    // the chances sum to 1. A probability of 1 keeps its unset partner from being used.
    for (int32_t i : small) m_probArray[i] = 1.0f;
    for (int32_t i : large) m_probArray[i] = 1.0f;
    return true;
}

int AlisaMethod::getRandomIndex() {
    HOP_ASSERT(!m_probArray.empty(), "sampler has no outcomes");
    if (m_probArray.empty()) return 0;
    int column = hop::randomInt(0, static_cast<int>(m_probArray.size()) - 1);
    // Kept in double: (2^31 - 1) / 2^31 rounds to 1 in float, which would leave [0, 1).
    double r = static_cast<double>(hop::random31()) / 2147483648.0;
    // As r stays below 1, a column with probability 1 always keeps its own index, and one with 0
    // always gives its partner's.
    return r < m_probArray[column] ? column : m_alisaArray[column];
}

void AlisaMethod::printProbArray() const {
    hop::log("ProbArray: ");
    for (float v : m_probArray) hop::log("%f, ", v);
    hop::log("\n");
}

void AlisaMethod::printAlisaArray() const {
    hop::log("AlisaArray: ");
    for (int32_t v : m_alisaArray) hop::log("%d, ", v);
    hop::log("\n");
}
