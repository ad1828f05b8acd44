#pragma once
// In-place shuffling drawn from engine::Random, so seeding the engine generator (tests, replays)
// fixes every shuffle, with the same sequence on every platform.

#include "engine/core/Random.h"

#include <cstddef>
#include <iterator>
#include <ranges>

namespace Tessmark::Utils {

class ListExt {
public:
    ListExt() = delete;

    // For k from the count down to 2: draw i in [0, k) and swap elements i and k - 1.
    template <std::ranges::random_access_range L> static void Shuffle(L&& list) {
        auto first = std::ranges::begin(list);
        for (auto k = static_cast<std::size_t>(std::ranges::distance(list)); k > 1; --k) {
            auto i = static_cast<std::ptrdiff_t>(engine::Random::Below(k));
            std::ranges::iter_swap(first + i, first + static_cast<std::ptrdiff_t>(k - 1));
        }
    }
};

} // namespace Tessmark::Utils
