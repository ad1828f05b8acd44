#pragma once
// In-place shuffling with one generator shared by every caller.

#include <cstddef>
#include <iterator>
#include <random>
#include <ranges>

namespace Tessmark::Utils {

class ListExt {
public:
    ListExt() = delete;

    // Seeded from engine::Random when first used, so seeded runs shuffle alike.
    static std::mt19937_64& rnd();

    // For k from the count down to 2: draw i in [0, k) and swap elements i and k - 1.
    template <std::ranges::random_access_range L> static void Shuffle(L&& list) {
        auto first = std::ranges::begin(list);
        for (auto k = static_cast<std::size_t>(std::ranges::distance(list)); k > 1; --k) {
            auto i = std::uniform_int_distribution<std::size_t>(0, k - 1)(rnd());
            std::ranges::iter_swap(first + static_cast<std::ptrdiff_t>(i), first + static_cast<std::ptrdiff_t>(k - 1));
        }
    }
};

} // namespace Tessmark::Utils
