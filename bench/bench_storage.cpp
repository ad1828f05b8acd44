// A preference SetInt as the game makes it in steady play (money changing bill by bill), written
// behind, against the synchronous path that writes and syncs the whole file at every Set. The
// flush that writes behind runs once at the end of a frame; its cost is measured on its own, once
// with nothing changed (most frames) and once with a changed value. Times are wall-clock: the
// synchronous path spends them waiting for the disk. The data directory is a fresh folder under the
// system temp directory (PLUMBROOK_BENCH_DIR overrides it), so the figures depend on that disk.

#include "engine/storage/Storage.h"
#include "support/AllocationCounter.h"
#include "support/BenchDirectory.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <string>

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
        benchmark::DoNotOptimize(storage.Flush());
    allocations.Report(state);
}

// A payment frame: money leaves the preferences and lands in a room's save file, one journaled commit.
void BM_FrameFlushPayment(benchmark::State& state) {
    GameStorage game;
    engine::Storage& storage = game.storage;
    engine::SaveFile room = storage.SaveFiles().Open("ToiletRoom/3f2b8c1e-9d4a-4b6f-8e21-0c5d7a9b1f3e");
    storage.Flush();
    int32_t paid = 0;
    for (auto _ : state) {
        storage.Preferences().SetInt("PLAYER_MONEY", 1000 - paid);
        room.SetInt("Purchase", ++paid);
        benchmark::DoNotOptimize(storage.Flush());
    }
}

BENCHMARK(BM_SetIntWrittenBehind)->Name("SetInt/plumbrook")->UseRealTime();
BENCHMARK(BM_SetIntSynchronous)->Name("SetInt/sync")->UseRealTime();
BENCHMARK(BM_FrameFlushUnchanged)->Name("FrameFlush/unchanged")->UseRealTime();
BENCHMARK(BM_FrameFlushPayment)->Name("FrameFlush/payment")->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, {{"SetInt/plumbrook", "SetInt/sync", 0.001}});
}
