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
//   Either is awaited where it is made; awaiting one kept in a variable does not compile.
// - co_await WaitUntil(pred)      checks pred once per frame, starting the next frame; a pred that
//   throws ends the routine like a throwing body.
// - co_await OtherRoutine(...)    runs the other routine nested, at once; resumes when it ends.
// - co_await WaitFor(handle)      resumes when an independently started routine has ended.
// - co_await WaitForFixedUpdate() resumes right after the next fixed step (its physics included);
//   co_await WaitForEndOfFrame() resumes at the end of the frame, after rendering.
// - co_await RoutineTime()        gives the clock of the routine's own scene, without suspending.
// - A routine ends when its body returns, when stopped, when its owner's object is deactivated, when
//   its owner is destroyed (at once, though the scene defers the rest of a destruction while it
//   plays; a routine that destroys its own owner runs on until its next wait), or when its body throws
//   (one log line naming the object). Stopping a routine stops the routine it awaits, destroying
//   the locals of both. A routine stopping itself keeps running until its next wait.
// - A wait of NaN seconds counts as 0, so a broken tuning value cannot hold a routine for ever.
// - Within a frame, routines waiting for a frame resume first, then those waiting on game time, on
//   real time, and on conditions (WaitUntil, WaitFor); within each, in the order they began waiting.
// - A handle outlives anything: once its routine ended, or its scene is gone, it reads as not
//   running and stopping through it does nothing.
//
// Waits of engine services (tween completion, navigation arrival, ...) plug in through one protocol.
// A type W is a routine wait when it has
//     bool IsOver() const;             // checked first; true goes on without suspending
//     void Park(RoutineWaker waker);   // the routine is suspended; keep the waker
// and the service calls waker.Wake() once the wait is over: the routine resumes inside that call,
// so it runs at the service's point of the frame. A waker of a routine that was stopped meanwhile
// (or woken already) does nothing, so a service never has to forget its wakers. Waking from inside
// Park goes on without suspending. Awaiting anything else does not compile.
// Frames come from a size-classed pool, so starting a routine allocates nothing once the pool is warm.

#include "engine/core/Assert.h"
#include "engine/core/Handle.h"

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
struct Time;

namespace detail {
class RoutineScheduler;
class RoutineWakeList;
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
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };

private:
    friend class detail::RoutineScheduler;
    friend struct detail::RoutinePromise;
    Handle Release() { return std::exchange(m_handle, {}); }
    Handle m_handle;
};

// Identifies a started routine (Handle.h): its scheduler and its slot in the process-wide table of
// routine slots, so it never reaches into a scheduler or frame that is gone.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;

private:
    friend class detail::RoutineScheduler;
    explicit RoutineHandle(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

// Given to a service wait's Park; resumes the routine once. Copyable and cheap to keep.
class RoutineWaker {
public:
    RoutineWaker() = default;
    // Resumes the parked routine now; false (and nothing happens) when it is no longer parked.
    bool Wake() const;
    bool IsParked() const;
    // The scheduler of the waiting routine, for waits that its scene serves itself.
    detail::RoutineScheduler& scheduler() const;

private:
    friend struct detail::RoutinePromise;
    friend class detail::RoutineWakeList;
    RoutineWaker(int32_t slot, uint32_t generation) : m_slot(slot), m_generation(generation) {}
    int32_t m_slot = -1;
    uint32_t m_generation = 0;
};

template <class W>
concept RoutineWait = requires(W& wait, const W& constWait, RoutineWaker waker) {
    { constWait.IsOver() } -> std::convertible_to<bool>;
    wait.Park(waker);
};

namespace detail {

enum class RoutineState : uint8_t {
    Running,
    NextFrame,
    GameSeconds,
    RealSeconds,
    Condition,
    Parking,
    Parked,
    Ended
};

// The condition of a WaitUntil / WaitFor, kept in the awaiting frame for the whole wait.
struct Condition {
    bool (*isOver)(Condition& self);
};

// What a list wait hands its scheduler besides its kind: the scheduler reads it right after the
// resume that ended in the wait, before anything else runs, so the frame need not keep it.
struct WaitHandover {
    float seconds = 0.0f;
    Condition* condition = nullptr;
#ifndef NDEBUG
    bool secondsUnclaimed = false; // a timed wait was made and not yet awaited
#endif
};
inline constinit WaitHandover g_waitHandover;

template <class T> inline constexpr bool kIsBuiltInWait = requires {
    typename T::BuiltInRoutineWait;
};

inline void HandOverSeconds(float seconds) noexcept {
#ifndef NDEBUG
    PLUMBROOK_ASSERT(!g_waitHandover.secondsUnclaimed, "a timed wait is awaited where it is made");
    g_waitHandover.secondsUnclaimed = true;
#endif
    g_waitHandover.seconds = seconds;
}

inline void ClaimHandedOverSeconds() noexcept {
#ifndef NDEBUG
    g_waitHandover.secondsUnclaimed = false;
#endif
}

// A timed wait hands its seconds over as it is made, so the awaiting frame keeps nothing of it (and
// a small timed routine's frame stays one cache line). It is awaited where it is made, as in
// co_await WaitForSeconds(s): awaiting a kept one does not compile.
template <RoutineState Kind> struct TimedWait {
    using BuiltInRoutineWait = void;
    static constexpr RoutineState kKind = Kind;
    explicit TimedWait(float seconds) noexcept { HandOverSeconds(seconds); }
    TimedWait(const TimedWait&) = delete;
    TimedWait& operator=(const TimedWait&) = delete;
};
template <class T> inline constexpr bool kIsTimedWait = requires {
    T::kKind;
};

template <RoutineState Kind> struct ListWait;

// Set on a routine while it runs, above its state's bits; its scheduler then ends it after the
// resume.
enum RoutineInterrupt : uint8_t { kStopRequested = 0x10, kStateBits = 0x0F };

struct RoutinePromise {
    // 16 bytes, so that a small routine's whole frame, timed waits included, fits one cache line.
    // In the root: the innermost frame, which a resume continues (updated only when a nested
    // routine begins or ends). In a nested routine: the routine awaiting it, resumed when it ends.
    std::coroutine_handle<> link;
    int32_t slot = -1; // the routine's slot, kept by its nested routines too
    // The state and the interrupts, in one byte so that one compare tells the scheduler that a
    // routine simply waits in the same list again. Kept in the root; a list wait adds its own state
    // bits to its own frame (a running routine's are zero), and the scheduler folds a nested
    // routine's into the root after the resume.
    uint8_t waitBits = 0;
    bool nested = false;
    bool failed = false;

    // The root frame, where the routine's wait is kept.
    RoutinePromise& Root() { return nested ? RootOf(slot) : *this; }
    RoutineState State() const { return static_cast<RoutineState>(waitBits & kStateBits); }
    void SetState(RoutineState state) {
        waitBits = static_cast<uint8_t>((waitBits & ~kStateBits) | static_cast<uint8_t>(state));
    }
    bool WaitsAgainIn(RoutineState kind) const { return waitBits == static_cast<uint8_t>(kind); }

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Routine::Handle self) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept;

    template <class W>
    requires(kIsBuiltInWait<std::remove_cvref_t<W>> && !kIsTimedWait<std::remove_cvref_t<W>>) W &&
        await_transform(W&& wait)
    noexcept { return std::forward<W>(wait); }
    template <class W>
    requires kIsTimedWait<W> ListWait<W::kKind> await_transform(W&&)
    noexcept {
        ClaimHandedOverSeconds();
        return {};
    }
    Routine::NestedAwaiter await_transform(Routine& routine) noexcept { return {routine.m_handle}; }
    Routine::NestedAwaiter await_transform(Routine&& routine) noexcept { return {routine.m_handle}; }

    template <RoutineWait W> struct ParkAwaiter {
        W& wait;
        bool await_ready() const { return static_cast<bool>(wait.IsOver()); }
        bool await_suspend(Routine::Handle self) {
            RoutinePromise& top = self.promise().Root();
            top.SetState(RoutineState::Parking);
            wait.Park(self.promise().Waker());
            if (top.State() == RoutineState::Running)
                return false; // woken while parking
            top.SetState(RoutineState::Parked);
            return true;
        }
        void await_resume() const noexcept {}
    };
    template <class W>
    requires(!kIsBuiltInWait<std::remove_cvref_t<W>> &&
             !std::same_as<std::remove_cvref_t<W>, Routine>) auto await_transform(W&& wait) {
        static_assert(RoutineWait<std::remove_reference_t<W>>,
                      "a routine awaits only routine waits: see the protocol in engine/routines/Routine.h");
        return ParkAwaiter<std::remove_reference_t<W>>{wait};
    }

    RoutineWaker Waker();
    const Time& SceneTime();
    static RoutinePromise& RootOf(int32_t slot);

    static void* operator new(std::size_t size) { return AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) { FreeRoutineFrame(frame, size); }
};
static_assert(sizeof(RoutinePromise) <= 16, "the promise is part of every frame the scheduler resumes");

// The waits the scheduler serves itself, from its per-kind lists.
template <RoutineState Kind> struct ListWait {
    using BuiltInRoutineWait = void;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle self) const noexcept {
        self.promise().waitBits |= static_cast<uint8_t>(Kind);
    }
    void await_resume() const noexcept {}
};

struct ConditionWait : ListWait<RoutineState::Condition>, Condition {
    explicit ConditionWait(bool (*check)(Condition&)) : Condition{check} {}
    void await_suspend(Routine::Handle self) noexcept {
        g_waitHandover.condition = this;
        ListWait<RoutineState::Condition>::await_suspend(self);
    }
};

} // namespace detail

struct NextFrame : detail::ListWait<detail::RoutineState::NextFrame> {};

struct WaitForSeconds : detail::TimedWait<detail::RoutineState::GameSeconds> {
    explicit WaitForSeconds(float s) : TimedWait(s) {}
};

struct WaitForRealSeconds : detail::TimedWait<detail::RoutineState::RealSeconds> {
    explicit WaitForRealSeconds(float s) : TimedWait(s) {}
};

// The predicate lives in the awaiting frame for the whole wait, so waiting allocates nothing.
template <class Predicate> struct WaitUntil : detail::ConditionWait {
    Predicate predicate;
    explicit WaitUntil(Predicate p) : ConditionWait(&Check), predicate(std::move(p)) {}

private:
    static bool Check(detail::Condition& self) {
        return static_cast<bool>(static_cast<WaitUntil&>(self).predicate());
    }
};

struct WaitFor : detail::ConditionWait {
    RoutineHandle other;
    explicit WaitFor(RoutineHandle h) : ConditionWait(&Ended), other(h) {}
    bool await_ready() const noexcept { return !other.IsRunning(); }

private:
    static bool Ended(detail::Condition& self) { return !static_cast<WaitFor&>(self).other.IsRunning(); }
};

// Both are served by the routine's own scheduler through the service protocol above.
struct WaitForFixedUpdate {
    bool IsOver() const { return false; }
    void Park(RoutineWaker waker);
};

struct WaitForEndOfFrame {
    bool IsOver() const { return false; }
    void Park(RoutineWaker waker);
};

struct RoutineTime {
    using BuiltInRoutineWait = void;
    const Time* time = nullptr;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle self) noexcept {
        time = &self.promise().SceneTime();
        return false;
    }
    const Time& await_resume() const noexcept { return *time; }
};

} // namespace engine
