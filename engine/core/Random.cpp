// The shared random sources: one 32-bit Mersenne twister and a 31-bit draw, both seedable.
#include "engine/core/Random.h"

namespace hop {
namespace {

// A separate stream for the 31-bit draw keeps it independent of how often the twister is used.
std::minstd_rand& draw31Engine() {
    static std::minstd_rand engine(1u);
    return engine;
}

}  // namespace

std::mt19937& sharedRandomEngine() {
    static std::mt19937 engine(5489u);
    return engine;
}

void seedRandom(uint32_t seed) {
    sharedRandomEngine().seed(seed);
    draw31Engine().seed(seed == 0 ? 1u : seed);
}

int randomInt(int low, int high) {
    if (low > high) std::swap(low, high);
    std::uniform_int_distribution<int> dist(low, high);
    return dist(sharedRandomEngine());
}

float randomRange(float a, float b) {
    // Map [0, 1) onto the span from a to b; with a > b the span runs backwards.
    return a + (b - a) * random01();
}

float random01() {
    // 24 bits make every value exactly representable and keep the result below 1.
    return static_cast<float>(sharedRandomEngine()() >> 8) * (1.0f / 16777216.0f);
}

int32_t random31() {
    // minstd yields 1 .. 2^31-2; take 31 bits from two draws so all of [0, 2^31) is reachable.
    auto& e = draw31Engine();
    uint32_t hi = static_cast<uint32_t>(e()) & 0xFFFFu;
    uint32_t lo = static_cast<uint32_t>(e()) & 0x7FFFu;
    return static_cast<int32_t>((hi << 15) | lo);
}

}  // namespace hop
