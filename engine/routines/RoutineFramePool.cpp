// Coroutine frames of routines are recycled by size class: routines start and end all the time
// (every delay, every customer step), and the general heap is the slow part of starting one.
// Classes go in 16-byte steps up to 256 bytes, where nearly every routine frame falls, so a frame
// takes little more than its size and the frames of routines started together lie side by side;
// above that they double up to 8 KiB. A frame back in the pool is poisoned for AddressSanitizer,
// so a routine used after its end is reported at the access.

#include "engine/routines/Routine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLUMBROOK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLUMBROOK_ASAN 1
#endif

#ifdef PLUMBROOK_ASAN
#include <sanitizer/asan_interface.h>
#define PLUMBROOK_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define PLUMBROOK_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define PLUMBROOK_POISON(address, size) ((void)(address), (void)(size))
#define PLUMBROOK_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace engine::detail {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kLargestStepped = 256;
constexpr int kSteppedClasses = kLargestStepped / kStep;        // 16 .. 256 bytes
constexpr int kDoublingClasses = 5;                             // 512 .. 8 KiB
constexpr int kClassCount = kSteppedClasses + kDoublingClasses; // larger frames go to the heap directly
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::uintptr_t kCacheLine = 64;

int ClassOf(std::size_t size) {
    if (size <= kLargestStepped)
        return static_cast<int>((size + kStep - 1) / kStep) - 1;
    std::size_t capacity = kLargestStepped * 2;
    for (int index = kSteppedClasses; index < kClassCount; ++index, capacity *= 2)
        if (size <= capacity)
            return index;
    return -1;
}

std::size_t CapacityOf(int index) {
    if (index < kSteppedClasses)
        return kStep * static_cast<std::size_t>(index + 1);
    return kLargestStepped << (index - kSteppedClasses + 1);
}

struct FreeFrame {
    FreeFrame* next;
};

// Slabs are never returned; each starts with a link to the previous one, so they stay reachable.
struct SlabHeader {
    SlabHeader* previous;
};

struct SizeClass {
    FreeFrame* free = nullptr;
    std::byte* unused = nullptr; // the rest of the newest slab, poisoned until carved
    std::byte* end = nullptr;
};

struct Pool {
    std::array<SizeClass, kClassCount> classes{};
    SlabHeader* newestSlab = nullptr;
};

constinit Pool g_pool;

void AddSlab(Pool& pool, SizeClass& sizeClass) {
    // The plain heap, so that the allocation counters of tests and benchmarks see slabs too.
    auto* slab = static_cast<std::byte*>(::operator new(kSlabBytes));
    pool.newestSlab = ::new (slab) SlabHeader{pool.newestSlab};
    const auto address = reinterpret_cast<std::uintptr_t>(slab);
    const std::uintptr_t firstFrame = (address + sizeof(SlabHeader) + kCacheLine - 1) & ~(kCacheLine - 1);
    sizeClass.unused = slab + (firstFrame - address);
    sizeClass.end = slab + kSlabBytes;
    PLUMBROOK_POISON(sizeClass.unused, static_cast<std::size_t>(sizeClass.end - sizeClass.unused));
}

} // namespace

void* AllocateRoutineFrame(std::size_t size) {
    const int index = ClassOf(size);
    if (index < 0)
        return ::operator new(size);
    Pool& pool = g_pool;
    SizeClass& sizeClass = pool.classes[static_cast<std::size_t>(index)];
    const std::size_t capacity = CapacityOf(index);
    if (FreeFrame* frame = sizeClass.free) {
        PLUMBROOK_UNPOISON(frame, capacity);
        sizeClass.free = frame->next;
        return frame;
    }
    if (static_cast<std::size_t>(sizeClass.end - sizeClass.unused) < capacity)
        AddSlab(pool, sizeClass);
    void* frame = sizeClass.unused;
    sizeClass.unused += capacity;
    PLUMBROOK_UNPOISON(frame, capacity);
    return frame;
}

void FreeRoutineFrame(void* frame, std::size_t size) {
    const int index = ClassOf(size);
    if (index < 0) {
        ::operator delete(frame);
        return;
    }
    SizeClass& sizeClass = g_pool.classes[static_cast<std::size_t>(index)];
    sizeClass.free = ::new (frame) FreeFrame{sizeClass.free};
    PLUMBROOK_POISON(frame, CapacityOf(index));
}

} // namespace engine::detail
