#pragma once
// Filling whole arrays: one-dimensional (any range of assignable elements) and two-dimensional
// (a range of rows).

#include <concepts>
#include <ranges>

namespace Orvelle::Helpers {

class ArrayHelper {
public:
    ArrayHelper() = delete;

    template <std::ranges::forward_range R, class V>
    requires std::assignable_from < std::ranges::range_reference_t<R>,
    const V& > static void FillAll(R&& array, const V& value) {
        for (auto&& element : array)
            element = value;
    }

    template <std::ranges::forward_range R, class V>
    requires std::ranges::forward_range<std::ranges::range_reference_t<R>> &&
        (!std::assignable_from<std::ranges::range_reference_t<R>, const V&>)static void FillAll(
            R&& array, const V& value) {
        for (auto&& row : array)
            FillAll(row, value);
    }
};

} // namespace Orvelle::Helpers
