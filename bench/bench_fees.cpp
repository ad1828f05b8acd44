// Collecting a room's pile of 300 bills on the real level: the collection call and every frame of
// the icons' flight into the money display, until the last icon is back in its pool. Reports the
// worst frame (the collection's own, where 300 icons and their tweens are made), the collection
// call alone within it, the collection's frame on average (steadier than a maximum on a shared
// machine), and the heap allocations per collection.
//
// Collect300/plumbrook is the fee manager's collection: one sequence joining every icon's move and
// scale, the display's pulse, the callbacks that return the icons. Collect300/plain moves the same
// icons the same way (the same flight times drawn, the same ease, the icons returned as they land)
// with plain top-level tweens and nothing else, as the floor of the work.

#include "GameTypes.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformTweens.h"
#include "game/rooms/FakeCustomer.h"
#include "logistics/ToiletBudgetManager.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"
#include "support/AllocationCounter.h"
#include "support/BenchLevel.h"
#include "support/Comparison.h"
#include "ui/MoneyUI.h"
#include "util/ObjectPools.h"
#include "util/RandomHelper.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <vector>

#ifndef PLUMBROOK_CONTENT_DIR
#define PLUMBROOK_CONTENT_DIR "content"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using Pool = Orvelle::Optimizations::SceneObjectPoolSO;

constexpr float kFrameDelta = 1.0f / 60.0f;
// A fee of 100 at the landed unit of 1 flies 300 bills onto the pile.
constexpr int kFee = 100;
constexpr size_t kBills = 300;
constexpr int kRevealFrames = 90;
constexpr int kLandingFrames = 40;
constexpr int kMostFlightFrames = 120;

// The level with one room open and a customer to pay into it.
class Level {
public:
    Level() : m_scene(m_level.scene()), m_assets(m_level.assets()) {
        m_loaded = m_level.Load();
        if (!m_loaded)
            return;
        m_scene.Step(kFrameDelta);
        std::vector<ToiletRoom*> rooms;
        m_scene.FindObjectsOfType(rooms, true);
        room = rooms.front();
        fees = room->gameObject().GetComponent<ToiletBudgetManager>();
        billPool = m_assets.Find<Pool>("money_pool");
        iconPool = m_assets.Find<Pool>("money_icon_pool");
        customer = &m_scene.CreateGameObject("customer").AddComponent<FakeCustomer>();
        customer->money = kFee;
        customer->transform().SetPosition(room->customerDestinationExitTransform()->position());
        room->UnlockRoom();
        Frames(kRevealFrames);
        m_loaded = fees && billPool && iconPool && Player::Instance() && MoneyUI::Instance();
    }

    bool loaded() const { return m_loaded; }
    engine::Scene& scene() { return m_scene; }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            m_scene.Step(kFrameDelta);
    }
    // The icons still in the air.
    size_t FlyingIcons() const {
        size_t flying = 0;
        for (const engine::Transform* child : iconParent().children())
            flying += child->gameObject().activeSelf() ? 1u : 0u;
        return flying;
    }
    // The fee manager's pile, paid by a customer, its bills landed.
    bool PayPile() {
        room->PayToiletFee(*customer);
        Frames(kLandingFrames);
        return fees->moneyStack().size() == kBills;
    }
    // The same pile laid out here, on the same cells, without the fee manager.
    bool LayPile() {
        IAssemblyLayoutGroup* grid = fees->layoutGroup();
        Vector3Int cell;
        for (size_t i = 0; i < kBills; ++i) {
            engine::Ref<engine::GameObject> bill = billPool->Get();
            bill->transform().SetPosition(grid->GetNextLayoutElement(cell).position);
            if (!grid->IsFull(cell))
                cell = grid->CalculateNextIndex(cell);
            plainPile.push_back(bill);
        }
        Frames(kLandingFrames);
        return true;
    }

    ToiletRoom* room = nullptr;
    ToiletBudgetManager* fees = nullptr;
    Pool* billPool = nullptr;
    Pool* iconPool = nullptr;
    FakeCustomer* customer = nullptr;
    std::vector<engine::Ref<engine::GameObject>> plainPile;
    std::vector<engine::MeshRenderer*> renderers;

private:
    const engine::Transform& iconParent() const {
        return dynamic_cast<engine::GameObject*>(m_scene.FindByContentId("money_icon_placeholder"))
            ->transform();
    }

    bench::BenchLevel m_level{kFrameDelta};
    engine::Scene& m_scene;
    engine::AssetDatabase& m_assets;
    bool m_loaded = false;
};

// The same icon motions as plain tweens: each icon moves and scales on its own, and its move's end
// returns it to the pool.
void FlyPlain(Level& level) {
    engine::TweenSystem& tweens = engine::Tweens(level.scene());
    const MoneyUI& display = *MoneyUI::Instance();
    const engine::Camera* camera = engine::Camera::main();
    const MoneyUI::IconSpace space = display.iconSpace();
    const glm::vec2 target = display.moneyIconScreenPoint();
    std::vector<engine::MeshRenderer*>& renderers = level.renderers;
    std::vector<engine::Ref<engine::GameObject>>& pile = level.plainPile;
    while (!pile.empty()) {
        engine::Ref<engine::GameObject> bill = pile.back();
        pile.pop_back();
        const float flight = Orvelle::Helpers::RandomHelper::RandomRange(0.5f, 1.2f);
        renderers.clear();
        bill->GetComponentsInChildren(renderers, true);
        for (const engine::MeshRenderer* renderer : renderers) {
            engine::Ref<engine::GameObject> icon = level.iconPool->Get();
            auto* rect = icon->GetComponent<engine::RectTransform>();
            rect->SetAnchoredPosition(space.AnchoredPositionAt(
                *rect, glm::vec2(camera->WorldToScreenPoint(renderer->transform().position()))));
            icon->transform().SetLocalScale(glm::vec3(1.0f));
            Pool* pool = level.iconPool;
            engine::GameObject* flying = icon.Get();
            engine::MoveAnchored(tweens, *rect, space.AnchoredPositionAt(*rect, target), flight)
                .SetEase(engine::Ease::InOutBack)
                .OnComplete(*flying, engine::TweenCallback::Lambda(flying, [pool, flying] {
                    pool->Release(engine::Ref<engine::GameObject>(flying));
                }));
            tweens.Scale(icon->transform(), glm::vec3(0.8f), flight);
        }
        level.billPool->Release(bill);
    }
}

template <class Fill, class Collect>
void MeasureCollections(benchmark::State& state, Fill fill, Collect collect) {
    Level level;
    if (!level.loaded()) {
        state.SkipWithError("the level did not load");
        return;
    }
    // One untimed round, so the pools and the tween storage have grown to a collection's size.
    level.renderers.reserve(8);
    level.plainPile.reserve(kBills);
    fill(level);
    collect(level);
    level.Frames(kMostFlightFrames);

    double worstFrame = 0.0;
    double worstCall = 0.0;
    double collectionFrames = 0.0;
    uint64_t allocations = 0;
    int64_t collections = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!fill(level)) {
            state.SkipWithError("the pile does not hold 300 bills");
            return;
        }
        state.ResumeTiming();
        const uint64_t allocationsBefore = bench::AllocationCount();
        Clock::time_point start = Clock::now();
        collect(level);
        worstCall =
            std::max(worstCall, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        level.scene().Step(kFrameDelta);
        const double collectionFrame =
            std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        collectionFrames += collectionFrame;
        worstFrame = std::max(worstFrame, collectionFrame);
        for (int frame = 0; frame < kMostFlightFrames && level.FlyingIcons() > 0; ++frame) {
            start = Clock::now();
            level.scene().Step(kFrameDelta);
            worstFrame =
                std::max(worstFrame, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        allocations += bench::AllocationCount() - allocationsBefore;
        ++collections;
        if (level.FlyingIcons() > 0) {
            state.SkipWithError("icons were still flying");
            return;
        }
    }
    state.counters["worst_frame_us"] = worstFrame;
    state.counters["worst_call_us"] = worstCall;
    state.counters["collection_frame_us"] =
        collections > 0 ? collectionFrames / static_cast<double>(collections) : 0.0;
    state.counters["allocs_per_collection"] =
        collections > 0 ? static_cast<double>(allocations) / static_cast<double>(collections) : 0.0;
}

void BM_CollectOurs(benchmark::State& state) {
    MeasureCollections(
        state, [](Level& level) { return level.PayPile(); },
        [](Level& level) { level.room->CollectToiletFee(*Player::Instance()); });
}

void BM_CollectPlain(benchmark::State& state) {
    MeasureCollections(
        state, [](Level& level) { return level.LayPile(); }, FlyPlain);
}

} // namespace

int main(int argc, char** argv) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    benchmark::RegisterBenchmark("Collect300/plumbrook", BM_CollectOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Collect300/plain", BM_CollectPlain)->Unit(benchmark::kMillisecond);
    return bench::RunBenchmarks(argc, argv, {{"Collect300/plumbrook", "Collect300/plain", 0.0}});
}
