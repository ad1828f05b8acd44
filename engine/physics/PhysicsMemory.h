#pragma once
// Bullet's heap: every request Bullet makes goes through free lists of our own, one per power-of-two
// size, so the pairs, contact algorithms and solver arrays it makes and drops while bodies move
// reuse blocks and a steady step never reaches malloc. Blocks are kept for reuse, never given back;
// requests above 64 KiB go to malloc directly.
//
// The allocator is process-wide and must be in place before Bullet allocates anything: the first
// PhysicsWorld installs it, and code that makes Bullet objects of its own beforehand (a benchmark of
// bare Bullet) installs it first.

#include <cstdint>

namespace engine {

void InstallPhysicsAllocator();
// Requests that needed fresh heap memory since the allocator was installed (reused blocks not counted).
uint64_t PhysicsHeapAllocations();

} // namespace engine
