#include "engine/physics/PhysicsMemory.h"

#include "engine/core/Log.h"

#include <LinearMath/btAlignedAllocator.h>
#include <array>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <sanitizer/asan_interface.h>

namespace engine {
namespace {

constexpr size_t kSmallestClass = 4; // 16 bytes
constexpr size_t kClassCount = 13;   // up to 64 KiB
constexpr uint32_t kLarge = 0xFFFFFFFFu;
constexpr uint32_t kMagic = 0x9B0DF00Du;

// Before each block, keeping the block as aligned as malloc's.
struct alignas(16) Header {
    uint32_t magic;
    uint32_t sizeClass;
};
struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    std::mutex mutex;
    std::array<FreeBlock*, kClassCount> free{};
    uint64_t heapAllocations = 0;
    bool installed = false;
};

// Never destroyed: Bullet's own statics give their blocks back while the program exits.
Pools& ThePools() {
    static Pools& pools = *new Pools;
    return pools;
}

size_t BytesOf(uint32_t sizeClass) {
    return size_t{1} << (sizeClass + kSmallestClass);
}

uint32_t ClassOf(size_t size) {
    const size_t rounded = std::bit_ceil(std::max(size, size_t{1} << kSmallestClass));
    const size_t index = static_cast<size_t>(std::countr_zero(rounded)) - kSmallestClass;
    return index < kClassCount ? static_cast<uint32_t>(index) : kLarge;
}

void* Allocate(size_t size) {
    Pools& pools = ThePools();
    const uint32_t sizeClass = ClassOf(size);
    std::lock_guard lock(pools.mutex);
    if (sizeClass != kLarge) {
        if (FreeBlock* block = pools.free[sizeClass]) {
            ASAN_UNPOISON_MEMORY_REGION(block, BytesOf(sizeClass));
            pools.free[sizeClass] = block->next;
            return block;
        }
    }
    const size_t bytes = sizeClass == kLarge ? size : BytesOf(sizeClass);
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
    if (!header)
        return nullptr;
    ++pools.heapAllocations;
    header->magic = kMagic;
    header->sizeClass = sizeClass;
    return header + 1;
}

void Release(void* memory) {
    if (!memory)
        return;
    Header* header = static_cast<Header*>(memory) - 1;
    PLUMBROOK_ASSERT(header->magic == kMagic,
                     "Bullet freed a block it did not get from the physics allocator (installed too late?)");
    if (header->sizeClass == kLarge) {
        std::free(header);
        return;
    }
    Pools& pools = ThePools();
    std::lock_guard lock(pools.mutex);
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = pools.free[header->sizeClass];
    pools.free[header->sizeClass] = block;
    // A block kept for reuse is out of bounds until handed out again, so the sanitizer still sees
    // Bullet touching what it gave back; the link stays readable for the leak checker.
    ASAN_POISON_MEMORY_REGION(block + 1, BytesOf(header->sizeClass) - sizeof(FreeBlock));
}

} // namespace

void InstallPhysicsAllocator() {
    Pools& pools = ThePools();
    std::lock_guard lock(pools.mutex);
    if (pools.installed)
        return;
    pools.installed = true;
    btAlignedAllocSetCustom(&Allocate, &Release);
}

uint64_t PhysicsHeapAllocations() {
    Pools& pools = ThePools();
    std::lock_guard lock(pools.mutex);
    return pools.heapAllocations;
}

} // namespace engine
