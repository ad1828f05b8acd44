// Steady play must not touch the heap: every frame, every routine start and every event raise would
// otherwise cost an allocation on the phone. This file replaces the global operator new of the
// test program with one that counts; everything else about allocation stays as it was.

#include "engine/core/Scene.h"
#include "engine/events/Event.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
} // namespace

// GCC pairs the inlined malloc and free of these replacements with new-expressions and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
// Every form that pairs with the deletes below, so that no allocation meets a foreign delete (the
// sanitizer runtime brings forms of its own). Aligned forms stay untouched, new and delete alike.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace {

using engine::Routine;

class AllocationWindow {
public:
    AllocationWindow() : m_start(g_allocations.load()) {}
    long Count() const { return g_allocations.load() - m_start; }

private:
    long m_start;
};

Routine Patrol(int* laps) {
    for (;;) {
        co_await engine::WaitForSeconds(0.5f);
        co_await engine::NextFrame();
        co_await engine::WaitUntil([laps] { return *laps >= 0; });
        ++*laps;
    }
}

Routine Blink() {
    co_await engine::NextFrame();
}
Routine BlinkTwice() {
    co_await Blink();
    co_await Blink();
}

class Host : public engine::Component {};

class Ticker : public engine::Component {
public:
    void OnStart() override { StartRoutine(Patrol(&laps)); }
    void OnFixedUpdate() override { ++steps; }
    void OnUpdate() override { tick->Invoke(++steps); }
    void OnLateUpdate() override { ++steps; }
    void Count(int value) { seen += value; }

    engine::Event<void(int)>* tick = nullptr;
    int steps = 0;
    int laps = 0;
    long seen = 0;
};

TEST(SteadyStateAllocation, FramesOfUpdatesRoutinesEventsAndPooledObjectsAllocateNothing) {
    engine::Scene scene;
    engine::Event<void(int)> tick;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 20; ++i) {
        auto& object = scene.CreateGameObject("ticker");
        scene.CreateGameObject("part", &object.transform()).AddComponent<Ticker>().tick = &tick;
        tickers.push_back(&object.AddComponent<Ticker>());
        tickers.back()->tick = &tick;
        tick.Subscribe<&Ticker::Count>(tickers.back());
    }
    auto frame = [&](int n) {
        // A pooled object going back and forth, and a component switched off and on.
        tickers[0]->gameObject().SetActive(n % 2 == 0);
        tickers[1]->SetEnabled(n % 3 != 0);
        tickers[2]->StartRoutine(BlinkTwice());
        scene.Step(0.125f);
    };
    // Warm-up lets every list reach the capacity it keeps from then on.
    for (int n = 0; n < 100; ++n)
        frame(n);

    AllocationWindow window;
    for (int n = 100; n < 400; ++n)
        frame(n);
    EXPECT_EQ(window.Count(), 0);
    EXPECT_GT(tickers[5]->laps, 10);
    EXPECT_GT(tickers[5]->seen, 0);
}

TEST(SteadyStateAllocation, StartingARoutineReusesAFrameOfTheSameSize) {
    engine::Scene scene;
    auto& host = scene.CreateGameObject("host").AddComponent<Host>();
    int laps = 0;
    for (int i = 0; i < 32; ++i) {
        host.StartRoutine(Patrol(&laps));
        host.StartRoutine(BlinkTwice());
    }
    host.StopAllRoutines();
    scene.Step(0.125f);

    AllocationWindow window;
    for (int i = 0; i < 32; ++i) {
        host.StartRoutine(Patrol(&laps));
        host.StartRoutine(BlinkTwice());
    }
    host.StopAllRoutines();
    EXPECT_EQ(window.Count(), 0);
}

TEST(SteadyStateAllocation, RaisingAnEventAllocatesNothing) {
    engine::Event<void(int)> event;
    Ticker a, b;
    event.Subscribe<&Ticker::Count>(&a);
    event.Subscribe<&Ticker::Count>(&b);
    event.Subscribe(engine::Delegate<void(int)>::Lambda(&a, [](int) {}));
    AllocationWindow window;
    for (int i = 0; i < 100; ++i)
        event.Invoke(i);
    EXPECT_EQ(window.Count(), 0);
    EXPECT_EQ(a.seen, 4950);
}

} // namespace
