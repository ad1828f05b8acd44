#pragma once
// Routines: C++20 coroutines started on a component and stepped once per frame by its scene.
//
//   Routine Blink(Renderer& r) {
//       for (;;) { r.Toggle(); co_await WaitForSeconds(0.5f); }
//   }
//   handle = StartRoutine(Blink(renderer));
//
// Contract:
// - A Routine does nothing until started; StartRoutine runs it at once up to its first wait.
// - co_await NextFrame()          resumes after the next frame's updates.
// - co_await WaitForSeconds(s)    resumes at the first frame whose game clock reached the deadline;
//   WaitForRealSeconds(s) uses the unscaled real clock, so a time scale of 0 does not hold it.
// - co_await WaitUntil(pred)      checks pred once per frame, starting the next frame; a pred that
//   throws ends the routine like a throwing body.
// - co_await OtherRoutine(...)    runs the other routine nested, at once; resumes when it ends.
// - co_await WaitFor(handle)      resumes when an independently started routine has ended.
// - A routine ends when its body returns, when stopped, when its owner's object is deactivated, when
//   its owner is destroyed (at once, though the scene defers the rest of a destruction while it
//   plays; a routine that destroys its own owner runs on until its next wait), or when its body throws
//   (one log line naming the object). Stopping a routine stops the routine it awaits, destroying
//   the locals of both. A routine stopping itself keeps running until its next wait.
// - A wait of NaN seconds counts as 0, so a broken tuning value cannot hold a routine for ever.
// - Within a frame, routines waiting for a frame resume first, then those waiting on game time, on
//   real time, and on conditions (WaitUntil, WaitFor); within each, in the order they began waiting.
// Frames come from a size-classed pool, so starting a routine allocates nothing once the pool is warm.

#include <coroutine>
#include <cstdint>
#include <utility>

#include "engine/routines/RoutineWaits.h"

namespace engine {

class Component;

namespace detail {
class RoutineScheduler;
struct RoutinePromise;

void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size);
} // namespace detail

class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : m_handle(handle) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(m_handle); }

    // Awaiting a routine from another routine runs it nested.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() & noexcept { return {m_handle}; }
    NestedAwaiter operator co_await() && noexcept { return {m_handle}; }

private:
    friend class detail::RoutineScheduler;
    Handle Release() { return std::exchange(m_handle, {}); }
    Handle m_handle;
};

// Identifies a started routine; reads as not running once it has ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

private:
    friend class detail::RoutineScheduler;
    RoutineHandle(detail::RoutineScheduler* scheduler, int32_t slot, uint32_t generation)
        : m_scheduler(scheduler), m_slot(slot), m_generation(generation) {}
    detail::RoutineScheduler* m_scheduler = nullptr;
    int32_t m_slot = -1;
    uint32_t m_generation = 0;
};

namespace detail {

struct RoutinePromise {
    RoutineWaits* waits = nullptr;  // of the scheduler running this frame's routine
    std::coroutine_handle<> parent; // set while running nested
    int32_t slot = -1;              // the top-level routine this frame belongs to
    bool failed = false;

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Routine::Handle self) noexcept;
        void await_resume() const noexcept {}
    };
    // An ended top-level routine registers no wait, which is how its scheduler sees it end.
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept;

    static void* operator new(std::size_t size) { return AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) { FreeRoutineFrame(frame, size); }
};

} // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().waits->WaitNextFrame(h, h.promise().slot); }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().waits->WaitGameSeconds(h, h.promise().slot, seconds);
    }
    void await_resume() const noexcept {}
};

struct WaitForRealSeconds {
    float seconds;
    explicit WaitForRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().waits->WaitRealSeconds(h, h.promise().slot, seconds);
    }
    void await_resume() const noexcept {}
};

// The predicate lives in the awaiting frame for the whole wait, so waiting allocates nothing.
template <class Predicate> struct WaitUntil {
    Predicate predicate;
    explicit WaitUntil(Predicate p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().waits->WaitCondition(h, h.promise().slot, &Check, this);
    }
    void await_resume() const noexcept {}

private:
    static bool Check(void* self) { return static_cast<bool>(static_cast<WaitUntil*>(self)->predicate()); }
};

struct WaitFor {
    RoutineHandle other;
    explicit WaitFor(RoutineHandle h) : other(h) {}
    bool await_ready() const noexcept { return !other.IsRunning(); }
    void await_suspend(Routine::Handle h) {
        h.promise().waits->WaitCondition(h, h.promise().slot, &Ended, this);
    }
    void await_resume() const noexcept {}

private:
    static bool Ended(void* self) { return !static_cast<WaitFor*>(self)->other.IsRunning(); }
};

} // namespace engine
