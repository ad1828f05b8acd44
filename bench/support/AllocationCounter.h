#pragma once
// Counts the heap allocations of a benchmark program, so a benchmark can report how many one
// iteration makes. Counted: every form of the global operator new (the program replaces them, so
// this includes allocations made inside the shared C++ runtime on the program's behalf), plus
// malloc, calloc, realloc, aligned_alloc and posix_memalign when called from code linked statically
// into the program (engine, game, benchmarks) — the linker wraps those symbols. Not counted: the
// malloc family called directly from inside shared libraries (libc's own strdup, the benchmark
// library), which no code under measurement reaches.

#include <cstdint>

namespace benchmark {
class State;
}

namespace bench {

std::uint64_t AllocationCount();

// Measures from construction to Report(), which sets state.counters["allocs_per_iter"].
class AllocationMeter {
public:
    AllocationMeter() : m_start(AllocationCount()) {}
    void Report(benchmark::State& state) const;

private:
    std::uint64_t m_start;
};

} // namespace bench
