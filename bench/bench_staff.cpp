// Hired workers at work: one whole frame of a business of eight open rooms in two rows, the level's
// paper desk and staff block, with the four workers of the level hired (two cleaners, two paper
// runners) and kept busy, against the same frame with nobody hired. Between frames every room that
// is clean and not being cleaned gets messy again, and a customer uses up a roll of every room
// whose paper is full, so cleaners and runners always have work. No customers walk and nothing is
// drawn: the difference between the two is the workers' own cost per frame (their decisions,
// their walking agents, the cleanings and paper runs they cause), with the allocations per frame.

#include "GameTypes.h"
#include "cleaning/CleaningRoomController.h"
#include "core/GameData.h"
#include "data/Variable.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/rooms/FakeCustomer.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomPaperManager.h"
#include "staff/StaffManager.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifndef PLUMBROOK_CONTENT_DIR
#define PLUMBROOK_CONTENT_DIR "content"
#endif

namespace {

constexpr float kFrameDelta = 1.0f / 64.0f;
constexpr int kRooms = 8;
constexpr int kRoomsPerRow = 4;
// Long enough for every pool and list the work fills to have grown to its steady size.
constexpr int kWarmUpFrames = 64 * 120;
// Ten minutes of play: an allocation that comes only when the workers' timings line up rarely
// shows in the total, where a per-frame average would round it away.
constexpr int kMeasuredFrames = 64 * 600;

// Two rows of four rooms, where the level's rooms stand and behind them.
glm::vec3 RoomPosition(int index) {
    return {-6.0f + 4.0f * float(index % kRoomsPerRow), 0.0f, -10.0f * float(index / kRoomsPerRow)};
}

struct Business {
    explicit Business(bool hired) {
        quiet = std::make_unique<engine::LogCapture>();
        assets.MakeCurrent();
        assets.LoadDirectory(PLUMBROOK_CONTENT_DIR, true);
        auto* data = assets.Find<Orvelle::GameData::GameData>("game_data");
        data->isSaveProgress = false;
        data->isStaffHiringOn = true;
        // A spot with nothing to pay hires its worker when it starts.
        for (int i = 1; i <= 4; ++i)
            if (auto* price = assets.Find<IntVariable>("hire_price_" + std::to_string(i)); price && hired)
                price->SetValue(0);
        scene.MakeCurrent();
        scene.CreateSystem<engine::PhysicsWorld>(scene);
        engine::JsonError error;
        const engine::Json level =
            engine::LoadJsonFile(std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "scenes/level.json", error)
                .value_or(engine::Json::object());
        const std::set<std::string> kept = {"game_reference", "object_holder", "main_camera",
                                            "cameras",        "paper_desk",    "staff"};
        engine::Json objects = engine::Json::array();
        for (const engine::Json& object : level.value("objects", engine::Json::array()))
            if (kept.count(object.value("id", "")))
                objects.push_back(object);
        objects.push_back(
            {{"id", "navigation"},
             {"components",
              {{{"type", "NavigationMesh"}, {"fields", {{"m_Settings", {{"cellSize", 0.15}}}}}}}}});
        objects.push_back(
            {{"id", "floor"},
             {"position", {0, -0.1, 0}},
             {"components", {{{"type", "NavMeshSurface"}, {"fields", {{"size", {24, 0.2, 26}}}}}}}});
        engine::Json placed = engine::Json::array();
        for (int i = 0; i < kRooms; ++i) {
            const glm::vec3 at = RoomPosition(i);
            placed.push_back({{"id", "room_" + std::to_string(i)},
                              {"template", "toilet_room"},
                              {"position", {at.x, at.y, at.z}}});
        }
        objects.push_back({{"id", "rooms"}, {"children", placed}});
        engine::SceneLoader loader(scene, assets);
        loader.SetQuiet(true);
        loader.LoadDocument({{"format", "plumbrook.scene"}, {"version", 1}, {"objects", objects}},
                            "business.json");
        scene.FindObjectsOfType(rooms, true);
        customer = &scene.CreateGameObject("customer").AddComponent<FakeCustomer>();
        scene.Step(kFrameDelta);
        for (ToiletRoom* room : rooms) {
            room->UnlockRoom();
            cleanings.push_back(room->gameObject().GetComponent<CleaningRoomController>());
            papers.push_back(room->gameObject().GetComponent<ToiletRoomPaperManager>());
        }
        staff = scene.FindObjectOfType<StaffManager>(true);
    }

    void Frame() {
        for (size_t i = 0; i < rooms.size(); ++i) {
            if (!cleanings[i]->isMessy() && !cleanings[i]->isCleaning())
                cleanings[i]->MakeMessyRoom();
            if (papers[i]->isFullSlot())
                papers[i]->ConsumeToiletPaper(*customer);
        }
        scene.Step(kFrameDelta);
    }

    std::unique_ptr<engine::LogCapture> quiet;
    engine::AssetDatabase assets;
    engine::Scene scene;
    std::vector<ToiletRoom*> rooms;
    std::vector<CleaningRoomController*> cleanings;
    std::vector<ToiletRoomPaperManager*> papers;
    FakeCustomer* customer = nullptr;
    StaffManager* staff = nullptr;
};

void RunFrames(benchmark::State& state, bool hired) {
    Business business(hired);
    for (int i = 0; i < kWarmUpFrames; ++i)
        business.Frame();
    int cleaned = 0;
    for (CleaningRoomController* cleaning : business.cleanings)
        cleaning->onRoomCleaned.AddListener(
            engine::Delegate<void()>::Lambda(&cleaned, [counter = &cleaned] { ++*counter; }));
    const uint64_t before = bench::AllocationCount();
    bench::AllocationMeter allocations;
    for (auto _ : state)
        business.Frame();
    // Read before the report, whose counter is an allocation of its own.
    const double total = static_cast<double>(bench::AllocationCount() - before);
    allocations.Report(state);
    state.counters["allocs_total"] = total;
    state.counters["staff"] = business.staff ? business.staff->hiredCount() : 0;
    state.counters["cleanings_per_s"] =
        static_cast<double>(cleaned) / (static_cast<double>(state.iterations()) * kFrameDelta);
}

void BM_StaffFrame(benchmark::State& state) {
    RunFrames(state, true);
}

void BM_NoStaffFrame(benchmark::State& state) {
    RunFrames(state, false);
}

} // namespace

int main(int argc, char** argv) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    benchmark::RegisterBenchmark("StaffFrame/eight_rooms_four_staff", BM_StaffFrame)
        ->Iterations(kMeasuredFrames)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("StaffFrame/eight_rooms_no_staff", BM_NoStaffFrame)
        ->Iterations(kMeasuredFrames)
        ->Unit(benchmark::kMicrosecond);
    return bench::RunBenchmarks(
        argc, argv, {{"StaffFrame/eight_rooms_four_staff", "StaffFrame/eight_rooms_no_staff", 0.0}});
}
