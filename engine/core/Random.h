// The shared random sources: one 32-bit Mersenne twister and a 31-bit draw, both seedable.
#pragma once

#include <cstdint>
#include <random>

namespace hop {

/// The engine's shared generator; every random choice of the engine and the game goes through it.
std::mt19937& sharedRandomEngine();
/// Seeds both the twister and the 31-bit draw, so a scripted run repeats exactly.
void seedRandom(uint32_t seed);
/// Uniform integer in [low, high], both ends included (the ends may come in either order).
int randomInt(int low, int high);
/// Uniform float between a and b; also when a > b (then in (b, a]).
float randomRange(float a, float b);
/// Uniform float in [0, 1).
float random01();
/// A non-negative 31-bit integer, the same on every platform (independent of RAND_MAX).
int32_t random31();

}  // namespace hop
