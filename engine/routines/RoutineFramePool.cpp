// Coroutine frames of routines are recycled by size class: routines start and end all the time
// (every delay, every customer step), and the general heap is the slow part of starting one.

#include <array>
#include <cstddef>
#include <new>
#include <vector>

#include "engine/routines/Routine.h"

namespace engine::detail {
namespace {

constexpr std::size_t kSmallestClass = 64;
constexpr int kClassCount = 8; // 64 bytes .. 8 KiB; larger frames go to the heap directly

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

std::array<FreeFrame*, kClassCount>& FreeLists() {
    static std::array<FreeFrame*, kClassCount> lists{};
    return lists;
}

} // namespace

void* AllocateRoutineFrame(std::size_t size) {
    int index = ClassOf(size);
    if (index < 0)
        return ::operator new(size);
    FreeFrame*& head = FreeLists()[index];
    if (head) {
        FreeFrame* frame = head;
        head = frame->next;
        return frame;
    }
    return ::operator new(CapacityOf(index));
}

void FreeRoutineFrame(void* frame, std::size_t size) {
    int index = ClassOf(size);
    if (index < 0) {
        ::operator delete(frame);
        return;
    }
    FreeFrame* node = static_cast<FreeFrame*>(frame);
    node->next = FreeLists()[index];
    FreeLists()[index] = node;
}

} // namespace engine::detail
