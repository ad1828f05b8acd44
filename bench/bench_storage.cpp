// A preference SetInt as the game makes it in steady play (money changing bill by bill), written
// behind, against the synchronous path that writes and syncs the whole file at every Set. The
// end-of-frame flush (FlushBehind) is measured on its own, once with nothing changed (most frames)
// and once with a payment: its main-thread time, while the writer thread does the disk work,
// against the same commit written and waited for on the frame's thread (Flush, as every frame did
// before the writer thread). The payment frames report their median and worst frame. Times are
// wall-clock: the synchronous path spends them waiting for the disk. The data directory is a fresh
// folder under the system temp directory (PLUMBROOK_BENCH_DIR overrides it), so the figures depend
// on that disk.

#include "engine/storage/Storage.h"
#include "support/AllocationCounter.h"
#include "support/BenchDirectory.h"
#include "support/Comparison.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A store holding what a game keeps there: money, flags, audio settings, counts.
void FillLikeAGame(engine::PreferenceStore& preferences) {
    preferences.SetInt("PLAYER_MONEY", 1000);
    preferences.SetInt("PLAYER_ACHIEVED_LEVEL", 0);
    preferences.SetInt("FTUE_IS_FIRST_TIME_USER", 0);
    preferences.SetInt("UNLOCKED_TOILET_COUNT", 2);
    preferences.SetFloat("PLAYER_CLEANING_DURATION", 3.0f);
    preferences.SetFloat("STAFF_CLEANING_DURATION", 4.0f);
    preferences.SetInt("AudioPreference__BGM_ON", 1);
    preferences.SetInt("AudioPreference__FX_ON", 1);
    preferences.SetFloat("AudioPreference__BGM_VOL", 1.0f);
    preferences.SetFloat("AudioPreference__FX_VOL", 1.0f);
}

// A fresh data directory and its storage, filled as a game fills it.
struct GameStorage {
    bench::BenchDirectory dir;
    engine::Storage storage{dir.Path()};
    GameStorage() { FillLikeAGame(storage.Preferences()); }
};

void BM_SetIntWrittenBehind(benchmark::State& state) {
    GameStorage game;
    engine::Storage& storage = game.storage;
    engine::PreferenceStore& preferences = storage.Preferences();
    storage.Flush();
    int32_t money = 1000;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        preferences.SetInt("PLAYER_MONEY", --money);
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, 1);
}

void BM_SetIntSynchronous(benchmark::State& state) {
    GameStorage game;
    engine::Storage& storage = game.storage;
    engine::PreferenceStore& preferences = storage.Preferences();
    storage.Flush();
    int32_t money = 1000;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        preferences.SetInt("PLAYER_MONEY", --money);
        benchmark::DoNotOptimize(storage.Flush());
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, 1);
}

void BM_FrameFlushUnchanged(benchmark::State& state) {
    GameStorage game;
    engine::Storage& storage = game.storage;
    storage.SaveFiles().Open("ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e").SetInt("Purchase", 10);
    storage.Flush();
    bench::AllocationMeter allocations;
    for (auto _ : state)
        storage.FlushBehind();
    allocations.Report(state);
}

// Payment frames: money leaves the preferences and lands in a room's save file, one journaled
// commit a frame, each frame timed on its own.
template <class Flush> void PaymentFrames(benchmark::State& state, Flush&& flush) {
    GameStorage game;
    engine::Storage& storage = game.storage;
    engine::SaveFile room = storage.SaveFiles().Open("ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e");
    storage.Flush();
    std::vector<double> frames;
    frames.reserve(1u << 16);
    int32_t paid = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        storage.Preferences().SetInt("PLAYER_MONEY", 1000 - paid);
        room.SetInt("Purchase", ++paid);
        flush(storage);
        frames.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_us"] = frames.empty() ? 0.0 : frames[frames.size() / 2];
    state.counters["worst_us"] = frames.empty() ? 0.0 : frames.back();
}

void BM_FrameFlushPayment(benchmark::State& state) {
    PaymentFrames(state, [](engine::Storage& storage) { storage.FlushBehind(); });
}

void BM_FrameFlushPaymentSync(benchmark::State& state) {
    PaymentFrames(state, [](engine::Storage& storage) { benchmark::DoNotOptimize(storage.Flush()); });
}

BENCHMARK(BM_SetIntWrittenBehind)->Name("SetInt/plumbrook")->UseRealTime();
BENCHMARK(BM_SetIntSynchronous)->Name("SetInt/sync")->UseRealTime();
BENCHMARK(BM_FrameFlushUnchanged)->Name("FrameFlush/unchanged")->UseRealTime();
BENCHMARK(BM_FrameFlushPayment)->Name("FrameFlush/payment")->UseRealTime();
BENCHMARK(BM_FrameFlushPaymentSync)->Name("FrameFlush/payment_sync")->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The payment frames' goal is absolute (main-thread time under 1 ms): CPU time, which the
    // comparisons divide, leaves out the synchronous path's wait for the disk.
    return bench::RunBenchmarks(argc, argv, {{"SetInt/plumbrook", "SetInt/sync", 0.001}});
}
