#pragma once
// The engine's global pseudo-random generator. Seeded explicitly (tests and replays seed it), so
// a run with the same seed and inputs draws the same numbers.

#include <cstdint>

namespace engine::Random {

void Seed(uint64_t seed);
// Uniform in [0, 1], both ends included.
float Value();
// Uniform in [min, max], both ends included.
float Range(float min, float max);
// Uniform in [min, max); returns min when max <= min.
int32_t Range(int32_t min, int32_t max);
// Uniform in [0, bound), without the bias of a plain modulo, the same on every platform (unlike
// the standard library's distributions); 0 when bound is 0.
uint64_t Below(uint64_t bound);
// Raw 64 bits, for code that needs its own distribution.
uint64_t Next();

} // namespace engine::Random
