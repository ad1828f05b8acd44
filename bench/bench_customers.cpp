// What customers cost. Spawning: one customer from its prepared template (`SpawnOne/plumbrook`) and
// the provider's batch of 15 made inactive in one frame (`SpawnBatch/plumbrook`, the slowest as
// `worst_ms`: the frame's spike), each
// against the prepared-template spawn of a plain tree of the same objects without components
// (`/tree`). Play: one whole frame of a business of 4, 8 and 100 open rooms kept ready, its
// customers walking, waiting and using the rooms (`CustomerFrame/plumbrook`), against DetourCrowd
// alone stepping as many agents on the same mesh (`CustomerFrame/detour`); goal at most 1.5x per
// customer: the rest of a customer's frame is routines, animator and bar.

#include "GameTypes.h"
#include "customers/Customer.h"
#include "customers/RandomCustomerProvider.h"
#include "engine/content/SceneLoader.h"
#include "engine/navigation/NavMeshAgent.h"
#include "rooms/ToiletRoom.h"
#include "support/AllocationCounter.h"
#include "support/BareCrowd.h"
#include "support/Comparison.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// A power of two, so the step is exact in binary and repeated steps of it add up without rounding
// for the lengths run here.
constexpr float kFrameDelta = 1.0f / 64.0f;
constexpr int kRoomsPerRow = 10;
// 3840 frames, one minute of game time, for customers to arrive and spread over the rooms before
// anything is measured.
constexpr int kWarmUpFrames = 64 * 60;
// Ten seconds of game time. It is both the fixed iteration count given in main and the divisor of
// the allocating-frames percentage, so the two must stay the same number.
constexpr int kMeasuredFrames = 640;

// Shared by the scene's spawn point and the bare crowd's return trips, so both benchmarks walk to
// the same place.
const glm::vec3 kSpawn(0.0f, 0.0f, 8.0f);

// The row comes from integer division, before the conversion to float. Index 0 is at x -18, z 0;
// index 9 ends the row at x 18; index 10 starts the next at x -18, z -10.
glm::vec3 RoomPosition(int index) {
    return {-18.0f + 4.0f * float(index % kRoomsPerRow), 0.0f, -10.0f * float(index / kRoomsPerRow)};
}

// The level's business without the player: rooms in rows of ten, the customers' spawn point in
// front, every room open. Spawns are spaced 0.1 s apart so that even 100 rooms fill in seconds.
struct Business : bench::QuietContent {
    explicit Business(int rooms) {
        // Rounds up, so a part-filled row counts: 4 rooms give (4 + 9) / 10 = 1 row and a depth of
        // 24, 100 rooms give 10 rows and a depth of 114.
        const int rows = (rooms + kRoomsPerRow - 1) / kRoomsPerRow;
        const float depth = 10.0f * float(rows) + 14.0f;
        engine::Json objects = engine::Json::array();
        objects.push_back(
            {{"id", "game_reference"},
             {"components", {{{"type", "GameReference"}, {"fields", {{"m_GameData", "game_data"}}}}}}});
        objects.push_back({{"id", "object_holder"}, {"components", {{{"type", "ObjectHolder"}}}}});
        objects.push_back({{"id", "main_camera"},
                           {"tag", "MainCamera"},
                           {"position", {0, 13, 12}},
                           {"rotation", {50, 180, 0}},
                           {"components", {{{"type", "Camera"}}}}});
        objects.push_back(
            {{"id", "cameras"},
             {"components",
              {{{"type", "VirtualCameraManager"}, {"fields", {{"m_MainCamera", "main_camera"}}}}}}});
        objects.push_back({{"id", "navigation"},
                           {"components",
                            {{{"type", "NavigationMesh"},
                              {"fields", {{"m_Settings", {{"cellSize", 0.15}, {"maxAgents", 1024}}}}}}}}});
        // The z position moves with the depth. For a box centred on it, the near edge stays at z
        // 12, in front of the spawn point at 8, while the far edge recedes: -12 for one row, -102
        // for ten, whose last rooms stand at -90.
        objects.push_back(
            {{"id", "floor"},
             {"position", {0, -0.1, 12.0f - depth / 2.0f}},
             {"components", {{{"type", "NavMeshSurface"}, {"fields", {{"size", {46, 0.2, depth}}}}}}}});
        engine::Json placed = engine::Json::array();
        for (int i = 0; i < rooms; ++i) {
            const glm::vec3 at = RoomPosition(i);
            placed.push_back({{"id", "room_" + std::to_string(i)},
                              {"template", "toilet_room"},
                              {"position", {at.x, at.y, at.z}}});
        }
        objects.push_back({{"id", "rooms"}, {"children", placed}});
        // The manager's fields name the spawn point and the provider by the ids given here, so
        // renaming one means changing the matching string as well.
        objects.push_back({{"id", "customers"},
                           {"children",
                            {{{"id", "spawn"}, {"position", {kSpawn.x, kSpawn.y, kSpawn.z}}},
                             {{"id", "provider"},
                              {"components",
                               {{{"type", "RandomCustomerProvider"},
                                 {"fields",
                                  {{"m_CustomerTemplates", {"customer_normal"}},
                                   {"m_VipCustomerTemplates", {"customer_vip"}}}}}}}},
                             {{"id", "manager"},
                              {"components",
                               {{{"type", "CustomerManager"},
                                 {"fields",
                                  {{"m_CustomerProvider", "provider:RandomCustomerProvider"},
                                   {"m_CustomerSpawnDelayTime", "guest_spawn_delay_time"},
                                   {"m_CustomerSpawnTransform", "spawn"}}}}}}}}}});
        // Set before the document is loaded, so the manager has the short delay from its first
        // frame.
        assets.Find<FloatVariable>("guest_spawn_delay_time")->SetValue(0.1f);
        engine::SceneLoader loader(scene, assets);
        loader.SetQuiet(true);
        loader.LoadDocument({{"format", "plumbrook.scene"}, {"version", 1}, {"objects", objects}},
                            "business.json");
        // The constructor's int parameter hides the member of the same name, hence this->. The
        // list must be filled before the first Frame, which walks it.
        scene.FindObjectsOfType(this->rooms, true);
        Frame();
        for (ToiletRoom* room : this->rooms)
            room->UnlockRoom();
    }

    // There is no player to clean or restock, so each room is made clean and given ten rolls
    // before every step. Otherwise used rooms could drop out and the load would fall during the
    // run.
    void Frame() {
        for (ToiletRoom* room : rooms) {
            room->SetIsMessed(false);
            room->SetToiletPaper(10);
        }
        scene.Step(kFrameDelta);
    }

    // Builds a new vector on each call, so call it outside a measured loop that counts
    // allocations.
    int ActiveCustomers() const {
        std::vector<Customer*> customers;
        scene.FindObjectsOfType(customers);
        return static_cast<int>(customers.size());
    }

    std::vector<ToiletRoom*> rooms;
};

void BM_CustomerFramePlumbrook(benchmark::State& state) {
    Business business(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpFrames; ++i)
        business.Frame();
    // Counted once, after the warm-up and before the meter starts. The per-customer figures use
    // this number even if customers come and go during the measured frames.
    const int customers = business.ActiveCustomers();
    int allocatingFrames = 0;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        const uint64_t before = bench::AllocationCount();
        business.Frame();
        // Adds 0 or 1, so this counts the frames that allocated and not the allocations in them.
        allocatingFrames += bench::AllocationCount() != before;
    }
    allocations.Report(state);
    state.counters["customers"] = customers;
    // The frames that make, start or destroy a customer (and, early on, grow a shared pool).
    state.counters["allocating_frames%"] = 100.0 * allocatingFrames / kMeasuredFrames;
    bench::SetItemsPerIteration(state, customers);
}

// As many agents as the business has customers, on the business's own mesh, each starting where a
// customer stands and bound where it walks (or staying where it stands), then walking between
// there and the spawn point.
void BM_CustomerFrameDetour(benchmark::State& state) {
    // Warmed exactly like the plumbrook benchmark to get a comparable crowd. After the positions
    // are taken, the business only supplies the mesh and its settings; the timed loop steps the
    // bare crowd alone.
    Business business(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpFrames; ++i)
        business.Frame();
    std::vector<Customer*> customers;
    business.scene.FindObjectsOfType(customers);
    const int count = static_cast<int>(customers.size());
    std::vector<glm::vec3> starts, goals;
    for (Customer* customer : customers) {
        const engine::NavMeshAgent* agent = customer->gameObject().GetComponent<engine::NavMeshAgent>();
        starts.push_back(customer->transform().position());
        // The destination is read only from an enabled agent that has one. Any other customer gets
        // the start just pushed as its goal, which keeps both vectors the same length as
        // customers.
        goals.push_back(agent->enabled() && agent->hasDestination() ? agent->destination() : starts.back());
    }
    const engine::NavigationMesh* service = engine::NavigationMesh::Find(business.scene);
    // At least one agent is asked for, so a business without customers still gives a valid
    // capacity.
    bench::BareCrowd crowd(business.scene, service->m_Settings, std::max(count, 1));
    if (!crowd.ready()) {
        state.SkipWithError("no mesh");
        return;
    }
    for (int i = 0; i < count; ++i) {
        // MoveTo addresses agents by number, so this relies on Add numbering them 0, 1, 2 in the
        // order they are added.
        crowd.Add(starts[size_t(i)], 20.0f, 5.0f);
        crowd.MoveTo(i, goals[size_t(i)]);
    }
    int frame = 0;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        // Every 320 frames, five seconds, all agents turn round. At frame 320 the quotient is 1,
        // odd, so they head for the spawn point; at 640 it is 2, so they head back to their goals.
        if (++frame % 320 == 0)
            for (int i = 0; i < count; ++i)
                crowd.MoveTo(i, (frame / 320) % 2 == 0 ? goals[size_t(i)] : kSpawn);
        crowd.Step(kFrameDelta);
    }
    allocations.Report(state);
    state.counters["customers"] = count;
    bench::SetItemsPerIteration(state, count);
}

// The customer template's object tree with no component at all.
engine::Json PlainTree(const engine::Json& node) {
    // The id is required and throws if absent; the keys below are copied only where present.
    // Everything else in the node, components included, is left out, and children are rebuilt the
    // same way at every depth.
    engine::Json plain = {{"id", node.at("id")}};
    for (const char* key : {"name", "position", "rotation", "scale"})
        if (node.contains(key))
            plain[key] = node.at(key);
    if (node.contains("children")) {
        plain["children"] = engine::Json::array();
        for (const engine::Json& child : node.at("children"))
            plain["children"].push_back(PlainTree(child));
    }
    return plain;
}

struct Spawner {
    Spawner() : business(4) {
        customer = business.assets.FindTemplate("customer_normal");
        // Built from the customer's own root, so both templates have the same number of objects in
        // the same hierarchy and the difference in cost comes from the components.
        tree = std::make_unique<engine::Template>(PlainTree(customer->root()), "plain_tree.json",
                                                  business.assets);
        tree->SetContentId("plain_tree");
        // Each template is instantiated once before any measurement, so work done only on first
        // use is not charged to the timed spawns. These two objects stay in the scene.
        engine::SceneLoader(business.scene, business.assets).Instantiate(*tree);
        engine::SceneLoader(business.scene, business.assets).Instantiate(*customer);
        provider = business.scene.FindObjectOfType<RandomCustomerProvider>();
    }
    // Declared first and therefore destroyed last: tree was built with this business's assets and
    // must go before them.
    Business business;
    const engine::Template* customer = nullptr;
    std::unique_ptr<engine::Template> tree;
    RandomCustomerProvider* provider = nullptr;
};

// Spawned objects are destroyed outside the measurement, a few frames at a time.
template <class Spawn>
void RunSpawns(benchmark::State& state, Spawner& spawner, int perIteration, Spawn&& spawn) {
    // The spawn callback appends every object it makes. This list is the only record of what has
    // to be destroyed, so an object left out would stay and burden the scene for the rest of the
    // run.
    std::vector<engine::GameObject*> made;
    double worst = 0.0;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        spawn(made);
        worst = std::max(
            worst,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        // Keeps the scene from growing without limit: 120 is reached after 120 single spawns or 8
        // batches of 15. The pointers are dropped together with the objects, so none is destroyed
        // twice.
        if (made.size() >= 120) {
            state.PauseTiming();
            for (engine::GameObject* object : made)
                spawner.business.scene.Destroy(*object);
            made.clear();
            spawner.business.scene.Step(kFrameDelta);
            state.ResumeTiming();
        }
    }
    allocations.Report(state);
    state.counters["worst_ms"] = worst;
    bench::SetItemsPerIteration(state, perIteration);
}

void BM_SpawnOnePlumbrook(benchmark::State& state) {
    Spawner spawner;
    RunSpawns(state, spawner, 1, [&](std::vector<engine::GameObject*>& made) {
        made.push_back(engine::Instantiate(*spawner.customer));
    });
}

void BM_SpawnOneTree(benchmark::State& state) {
    Spawner spawner;
    RunSpawns(state, spawner, 1, [&](std::vector<engine::GameObject*>& made) {
        made.push_back(engine::Instantiate(*spawner.tree));
    });
}

// The frame that finds the provider's queue empty makes the whole batch: 15 customers built and
// put away inactive.
void BM_SpawnBatchPlumbrook(benchmark::State& state) {
    Spawner spawner;
    RunSpawns(state, spawner, RandomCustomerProvider::GeneratePerTime,
              [&](std::vector<engine::GameObject*>& made) {
                  // Called directly, so a batch is made in every iteration without waiting for the
                  // manager to find the queue empty.
                  spawner.provider->GenerateRandomCustomer(RandomCustomerProvider::GeneratePerTime);
                  state.PauseTiming();
                  // Emptied with the timer paused, so the next batch starts from an empty queue.
                  // Customers queued by the business itself are taken out too, so made can grow by
                  // more than one batch.
                  while (spawner.provider->queuedCount() > 0) {
                      ICustomer* customer = spawner.provider->RequestCustomer();
                      customer->customerTransform()->gameObject().SetActive(false);
                      made.push_back(&customer->customerTransform()->gameObject());
                  }
                  state.ResumeTiming();
              });
}

void BM_SpawnBatchTree(benchmark::State& state) {
    Spawner spawner;
    RunSpawns(state, spawner, RandomCustomerProvider::GeneratePerTime,
              [&](std::vector<engine::GameObject*>& made) {
                  for (int i = 0; i < RandomCustomerProvider::GeneratePerTime; ++i) {
                      engine::GameObject* object = engine::Instantiate(*spawner.tree);
                      // Inside the timed part on purpose, because the provider's batch also puts
                      // its customers away inactive.
                      object->SetActive(false);
                      made.push_back(object);
                  }
              });
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the benchmarks run, since their scenes and templates name components by
    // type.
    RegisterGameTypes(engine::TypeRegistry::Global());
    using Function = void (*)(benchmark::State&);
    for (auto [name, function] :
         {std::pair<const char*, Function>{"SpawnOne/plumbrook", BM_SpawnOnePlumbrook},
          std::pair<const char*, Function>{"SpawnOne/tree", BM_SpawnOneTree},
          std::pair<const char*, Function>{"SpawnBatch/plumbrook", BM_SpawnBatchPlumbrook},
          std::pair<const char*, Function>{"SpawnBatch/tree", BM_SpawnBatchTree}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMicrosecond);
    // Each Arg reaches the benchmark as range(0), the number of rooms. Iterations is fixed so that
    // both sides measure the same stretch of play and the percentage's divisor holds.
    for (auto [name, function] :
         {std::pair<const char*, Function>{"CustomerFrame/plumbrook", BM_CustomerFramePlumbrook},
          std::pair<const char*, Function>{"CustomerFrame/detour", BM_CustomerFrameDetour}})
        benchmark::RegisterBenchmark(name, function)
            ->Arg(4)
            ->Arg(8)
            ->Arg(100)
            ->Iterations(kMeasuredFrames)
            ->Unit(benchmark::kMicrosecond);
    // Pairs each benchmark with its reference by registered name, so these strings must match the
    // ones above. The 1.5 is the goal for a customer's frame.
    return bench::RunBenchmarks(argc, argv,
                                {{"SpawnOne/plumbrook", "SpawnOne/tree", 0.0},
                                 {"SpawnBatch/plumbrook", "SpawnBatch/tree", 0.0},
                                 {"CustomerFrame/plumbrook", "CustomerFrame/detour", 1.5}});
}
