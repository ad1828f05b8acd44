/*
 * Holds one shared 64-bit generator, seeded from engine::Random on first use.
 */
#include "util/ListExt.h"

#include "engine/core/Random.h"

namespace Tessmark::Utils {

std::mt19937_64& ListExt::rnd() {
    static std::mt19937_64 generator(engine::Random::Next());
    return generator;
}

} // namespace Tessmark::Utils
