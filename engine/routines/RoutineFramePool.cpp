// Coroutine frames of routines are recycled by size class: routines start and end all the time
// (every delay, every customer step), and the general heap is the slow part of starting one.
// Frames are carved from slabs aligned to cache lines, so the frames of routines started together
// lie side by side and a small frame takes one line, which is what a frame's worth of resumes reads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/routines/Routine.h"

namespace engine::detail {
namespace {

constexpr std::size_t kSmallestClass = 64;
constexpr int kClassCount = 8; // 64 bytes .. 8 KiB; larger frames go to the heap directly
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::uintptr_t kCacheLine = 64;

int ClassOf(std::size_t size) {
    std::size_t capacity = kSmallestClass;
    for (int index = 0; index < kClassCount; ++index, capacity *= 2)
        if (size <= capacity)
            return index;
    return -1;
}

std::size_t CapacityOf(int index) { return kSmallestClass << index; }

struct FreeFrame {
    FreeFrame* next;
};

// Slabs are never returned; each starts with a link to the previous one, so they stay reachable.
struct SlabHeader {
    SlabHeader* previous;
};

struct SizeClass {
    FreeFrame* free = nullptr;
    std::byte* unused = nullptr; // the rest of the newest slab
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
}

} // namespace

void* AllocateRoutineFrame(std::size_t size) {
    int index = ClassOf(size);
    if (index < 0)
        return ::operator new(size);
    Pool& pool = g_pool;
    SizeClass& sizeClass = pool.classes[index];
    if (FreeFrame* frame = sizeClass.free) {
        sizeClass.free = frame->next;
        return frame;
    }
    const std::size_t capacity = CapacityOf(index);
    if (static_cast<std::size_t>(sizeClass.end - sizeClass.unused) < capacity)
        AddSlab(pool, sizeClass);
    void* frame = sizeClass.unused;
    sizeClass.unused += capacity;
    return frame;
}

void FreeRoutineFrame(void* frame, std::size_t size) {
    int index = ClassOf(size);
    if (index < 0) {
        ::operator delete(frame);
        return;
    }
    SizeClass& sizeClass = g_pool.classes[index];
    sizeClass.free = ::new (frame) FreeFrame{sizeClass.free};
}

} // namespace engine::detail
