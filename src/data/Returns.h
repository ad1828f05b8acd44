#pragma once

#include <type_traits>

namespace Tessmark::detail {

// The function form of a value source: anything callable that yields R. Constructors take it as a
// constrained template so that a plain value is never taken for a function, nor a captureless
// lambda for a bool (which it converts to).
template <class F, class R>
concept Returns = std::is_invocable_r_v<R, F&>;

} // namespace Tessmark::detail
