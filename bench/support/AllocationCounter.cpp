/*
 * Replaces the program's allocation functions with versions that add to one shared counter and
 * then hand the request to the real allocator. Calls to the malloc family arrive at the __wrap_
 * functions, while the operator new forms go through Allocate, which calls the __real_ functions
 * directly so that one new counts once. AllocationMeter takes the difference between two readings
 * of the counter. The counter only grows: releasing memory does not lower it, so the figures are
 * numbers of requests, not live blocks.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdlib>
#include <new>

// The real allocator behind the wrapped symbols (the link uses --wrap for each of them).
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* pointer, std::size_t size);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
int __real_posix_memalign(void** out, std::size_t alignment, std::size_t size);
}

namespace {

// Shared by all threads. Relaxed order is enough because the count must only lose no increments;
// it does not publish other data.
std::atomic<std::uint64_t> g_allocations{0};

void Count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

// Common path of the operator new forms. The request is counted once, before the loop, however
// many attempts it takes and even if it fails in the end.
void* Allocate(std::size_t size, std::size_t alignment) {
    Count();
    // malloc may return null for size 0, which the loop would take for exhaustion, whereas
    // operator new must return a non-null pointer.
    if (size == 0)
        size = 1;
    for (;;) {
        void* block = nullptr;
        if (alignment <= alignof(std::max_align_t))
            block = __real_malloc(size);
        else
            block = __real_aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        if (block)
            return block;
        // The standard contract of operator new: the handler frees some memory and the attempt is
        // repeated, or it throws or ends the program. With no handler installed the failure
        // becomes bad_alloc.
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

// Catches everything, including what a new-handler throws, because an exception leaving a noexcept
// function would terminate the program.
void* AllocateNoThrow(std::size_t size, std::size_t alignment) noexcept {
    try {
        return Allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

constexpr std::size_t kDefault = alignof(std::max_align_t);
std::size_t Alignment(std::align_val_t alignment) {
    return static_cast<std::size_t>(alignment);
}

} // namespace

namespace bench {

std::uint64_t AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

void AllocationMeter::Report(benchmark::State& state) const {
    // The right side of an assignment is evaluated first since C++17, so the count is read before
    // the counter's map entry is allocated. kAvgIterations divides by the iterations: 300 requests
    // in 100 iterations show as 3.
    state.counters["allocs_per_iter"] = benchmark::Counter(static_cast<double>(AllocationCount() - m_start),
                                                           benchmark::Counter::kAvgIterations);
}

} // namespace bench

extern "C" {
void* __wrap_malloc(std::size_t size) {
    Count();
    return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
    Count();
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* pointer, std::size_t size) {
    // Each call counts as one, even when the block is resized in place.
    Count();
    return __real_realloc(pointer, size);
}
void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __real_aligned_alloc(alignment, size);
}
int __wrap_posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    Count();
    return __real_posix_memalign(out, alignment, size);
}
}

void* operator new(std::size_t size) {
    return Allocate(size, kDefault);
}
void* operator new[](std::size_t size) {
    return Allocate(size, kDefault);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, kDefault);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, kDefault);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return Allocate(size, Alignment(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return Allocate(size, Alignment(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, Alignment(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, Alignment(alignment));
}

// Blocks from malloc and from aligned_alloc are both released with free, so the delete forms can
// ignore size and alignment.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
