#pragma once
// PLUMBROOK_ASSERT(condition, message): a programmer error stops a Debug or Sanitize build with the
// message and compiles to nothing in Release. Kept apart from the log so that light headers can use it.

namespace engine::detail {
[[noreturn]] void AssertionFailed(const char* condition, const char* message, const char* file, int line);
} // namespace engine::detail

#ifdef NDEBUG
#define PLUMBROOK_ASSERT(condition, message) ((void)sizeof(!(condition)))
#else
#define PLUMBROOK_ASSERT(condition, message)                                                                 \
    ((condition) ? (void)0 : ::engine::detail::AssertionFailed(#condition, message, __FILE__, __LINE__))
#endif
