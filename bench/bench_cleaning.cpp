// What a room's cleaning costs on the real level (content, physics, navigation, tweens, animation,
// storage written behind; no rendering): one iteration is one whole cleaning of the first room,
// from the room getting messy to the player being back, stepped at the game's headless delta.
// Reports the frames a cleaning takes, the time per cleaning frame and the heap allocations per
// cleaning once one cleaning has warmed the pools: all of them, and those of the frames between the
// first and the last, whose ends write the room's save file (messy, then clean).

#include "GameTypes.h"
#include "cleaning/CleaningRoomController.h"
#include "data/PreferenceAsset.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Scene.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"
#include "support/AllocationCounter.h"
#include "support/BenchLevel.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;

class Level {
public:
    Level() {
        if (auto* firstTime = m_level.assets().Find<PPrefBool>("ftue_is_first_time_user"))
            firstTime->Set(false);
        m_loaded = m_level.Load();
        if (!m_loaded)
            return;
        Frames(2);
        for (ToiletRoom* room : FindRooms())
            if (room->gameObject().name() == "ToiletRoom 1")
                m_room = room;
        m_cleaning = m_room ? m_room->gameObject().GetComponent<CleaningRoomController>() : nullptr;
        m_loaded = m_cleaning && Player::Instance();
        if (!m_loaded)
            return;
        m_room->UnlockRoom();
        Frames(90);
    }

    bool loaded() const { return m_loaded; }

    // Returns the frames the cleaning took; adds the allocations of its inner frames to inner.
    int Clean(uint64_t& inner) {
        m_cleaning->MakeMessyRoom();
        m_cleaning->CleanRoom(*Player::Instance());
        Frames(1);
        int frames = 1;
        const uint64_t before = bench::AllocationCount();
        uint64_t afterInner = before;
        while (m_cleaning->isCleaning() && frames < 10000) {
            afterInner = bench::AllocationCount();
            Frames(1);
            ++frames;
        }
        inner += afterInner - before;
        return frames;
    }

private:
    void Frames(int count) { m_level.Frames(count); }
    std::vector<ToiletRoom*> FindRooms() {
        std::vector<ToiletRoom*> rooms;
        m_level.scene().FindObjectsOfType(rooms, true);
        return rooms;
    }

    bench::BenchLevel m_level{kFrameDelta};
    ToiletRoom* m_room = nullptr;
    CleaningRoomController* m_cleaning = nullptr;
    bool m_loaded = false;
};

void BM_RoomCleaning(benchmark::State& state) {
    Level level;
    if (!level.loaded()) {
        state.SkipWithError("the level did not load");
        return;
    }
    uint64_t inner = 0;
    level.Clean(inner); // warms the routine frames, tweens and the agent's crowd slot
    inner = 0;
    int frames = 0;
    bench::AllocationMeter allocations;
    for (auto _ : state)
        frames += level.Clean(inner);
    allocations.Report(state);
    const auto cleanings = static_cast<double>(state.iterations());
    state.counters["frames_per_cleaning"] = frames / cleanings;
    state.counters["inner_frame_allocs_per_iter"] = static_cast<double>(inner) / cleanings;
    state.counters["frame_time"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char** argv) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    // CPU time: the two saves of a cleaning wait for the disk.
    benchmark::RegisterBenchmark("RoomCleaning/level", BM_RoomCleaning)->Unit(benchmark::kMillisecond);
    return bench::RunBenchmarks(argc, argv, {});
}
