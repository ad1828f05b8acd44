#include "engine/core/Random.h"

namespace engine::Random {
namespace {

// SplitMix64: tiny, fast, good enough for gameplay draws, and identical on every platform.
uint64_t& State() {
    static uint64_t state = 0x9E3779B97F4A7C15ull;
    return state;
}

} // namespace

void Seed(uint64_t seed) {
    State() = seed;
}

uint64_t Next() {
    uint64_t z = (State() += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Range(float min, float max) {
    return min + (max - min) * Value();
}

uint64_t Below(uint64_t bound) {
    if (bound == 0)
        return 0;
    // Draws below the threshold would make the low results one more likely than the rest
    // (2^64 mod bound of them); they are drawn again, which happens with less than 50% chance.
    const uint64_t threshold = (0 - bound) % bound;
    for (;;)
        if (uint64_t draw = Next(); draw >= threshold)
            return draw % bound;
}

int32_t Range(int32_t min, int32_t max) {
    if (max <= min)
        return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int32_t>(min + static_cast<int64_t>(Below(span)));
}

} // namespace engine::Random
