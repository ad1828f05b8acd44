#pragma once
// Algorithms for the short lists rebuilt every frame (cameras, canvases), where the standard ones
// would allocate: std::stable_sort takes its temporary buffer from the heap.

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// Sorts by before(a, b) keeping equal items in their order; quadratic, for a handful of items.
template <class T, class Before> void StableSortShortList(std::vector<T>& items, Before before) {
    for (size_t i = 1; i < items.size(); ++i)
        for (size_t j = i; j > 0 && before(items[j], items[j - 1]); --j)
            std::swap(items[j], items[j - 1]);
}

} // namespace engine
