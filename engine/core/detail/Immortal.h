#pragma once
// A process-wide object that is never destroyed, so handles checked against it stay safe when
// objects of static lifetime go away at exit, and constant initialized, so that reaching it needs no
// guard. The browser build's libc++ 13 has no constexpr std::vector: there it is made at start-up,
// before main.

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define PLUMBROOK_IMMORTAL_CONSTEXPR
#define PLUMBROOK_IMMORTAL_CONSTINIT
#else
#define PLUMBROOK_IMMORTAL_CONSTEXPR constexpr
#define PLUMBROOK_IMMORTAL_CONSTINIT constinit
#endif

namespace engine::detail {

template <class T> union Immortal {
    T value;
    PLUMBROOK_IMMORTAL_CONSTEXPR Immortal() : value() {}
    ~Immortal() {}
};

} // namespace engine::detail
