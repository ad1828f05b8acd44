#pragma once
// Ready-made timed routines, each ending with a callback. Each call makes a new routine that the
// caller starts on a component of its choice (component.StartRoutine(CommonRoutine::Delay(...))).
// Callbacks are any callables; they are kept in the routine, which is meant for occasional timed
// actions, not for creation every frame. An empty std::function, engine::Delegate or function
// pointer given as a required callback throws std::invalid_argument at the call.
//
// waitInRealtime false means seconds of game time, which the time scale slows or stops; true
// means seconds of real time. Frame deltas are those of the scene the routine runs in.
//
// - Delay(time, waitInRealtime, callback): waits, then calls callback().
// - Interval(interval, waitInRealtime, stopCondition, callback): calls callback(0) at once; then,
//   while stopCondition() is false, waits interval and calls callback(1), callback(2), ... The
//   condition is checked after each call, so a condition that becomes true during a wait still
//   lets that wait's call happen.
// - LerpFactor(duration, callback): calls callback(0), then each frame callback(elapsed /
//   duration), unclamped, until the elapsed game time is not below duration, then callback(1).
//   Frames of 0.4 s over 1 s report 0, 0.4, 0.8, 1.2, 1. A duration of 0 or less reports 0, 1.
// - LerpAnimation(duration, timeCurve, callback): as LerpFactor, reporting timeCurve.Evaluate(factor).
// - Wait(routine, callback): runs routine nested to its end, then calls callback().
// - WaitUntil(predicate[, callback]): checks predicate() once per frame from the next frame on;
//   when it holds, calls callback() if given.

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Time.h"
#include "engine/events/Delegate.h"
#include "engine/routines/Routine.h"

#include <concepts>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace Tessmark {

namespace detail {
template <class F> constexpr bool kCanBeEmpty = std::is_pointer_v<F> || std::is_member_pointer_v<F>;
template <class S> constexpr bool kCanBeEmpty<std::function<S>> = true;
template <class S> constexpr bool kCanBeEmpty<engine::Delegate<S>> = true;

template <class F> void RequireCallback(const F& callback, const char* routine) {
    if constexpr (kCanBeEmpty<F>)
        if (!callback)
            throw std::invalid_argument(std::string("CommonRoutine::") + routine + " needs a callback");
}
} // namespace detail

class CommonRoutine {
public:
    CommonRoutine() = delete;

    template <std::invocable F> static engine::Routine Delay(float time, bool waitInRealtime, F callback) {
        detail::RequireCallback(callback, "Delay");
        return DelayRoutine(time, waitInRealtime, std::move(callback));
    }

    template <std::predicate StopCondition, std::invocable<int> F>
    static engine::Routine Interval(float interval, bool waitInRealtime, StopCondition stopCondition,
                                    F callback) {
        detail::RequireCallback(stopCondition, "Interval");
        detail::RequireCallback(callback, "Interval");
        return IntervalRoutine(interval, waitInRealtime, std::move(stopCondition), std::move(callback));
    }

    template <std::invocable<float> F> static engine::Routine LerpFactor(float duration, F callback) {
        detail::RequireCallback(callback, "LerpFactor");
        return LerpFactorRoutine(duration, std::move(callback));
    }

    template <std::invocable<float> F>
    static engine::Routine LerpAnimation(float duration, engine::AnimationCurve timeCurve, F callback) {
        detail::RequireCallback(callback, "LerpAnimation");
        return LerpAnimationRoutine(duration, std::move(timeCurve), std::move(callback));
    }

    template <std::invocable F> static engine::Routine Wait(engine::Routine routine, F callback) {
        detail::RequireCallback(callback, "Wait");
        return WaitRoutine(std::move(routine), std::move(callback));
    }

    template <std::predicate Predicate> static engine::Routine WaitUntil(Predicate predicate) {
        return WaitUntil(std::move(predicate), [] {});
    }
    template <std::predicate Predicate, std::invocable F>
    static engine::Routine WaitUntil(Predicate predicate, F callback) {
        detail::RequireCallback(predicate, "WaitUntil");
        return WaitUntilRoutine(std::move(predicate), std::move(callback));
    }

private:
    template <class F> static engine::Routine DelayRoutine(float time, bool waitInRealtime, F callback) {
        if (waitInRealtime)
            co_await engine::WaitForRealSeconds(time);
        else
            co_await engine::WaitForSeconds(time);
        callback();
    }

    template <class StopCondition, class F>
    static engine::Routine IntervalRoutine(float interval, bool waitInRealtime, StopCondition stopCondition,
                                           F callback) {
        int count = 0;
        callback(count);
        while (!stopCondition()) {
            ++count;
            co_await DelayRoutine(interval, waitInRealtime, [&callback, count] { callback(count); });
        }
    }

    template <class F> static engine::Routine LerpFactorRoutine(float duration, F callback) {
        const engine::Time& time = co_await engine::RoutineTime();
        float elapsed = 0.0f;
        callback(0.0f);
        while (elapsed < duration) {
            co_await engine::NextFrame();
            elapsed += time.deltaTime;
            callback(elapsed / duration);
        }
        callback(1.0f);
    }

    template <class F>
    static engine::Routine LerpAnimationRoutine(float duration, engine::AnimationCurve timeCurve,
                                                F callback) {
        co_await LerpFactorRoutine(
            duration, [&timeCurve, &callback](float factor) { callback(timeCurve.Evaluate(factor)); });
    }

    template <class F> static engine::Routine WaitRoutine(engine::Routine routine, F callback) {
        co_await routine;
        callback();
    }

    template <class Predicate, class F>
    static engine::Routine WaitUntilRoutine(Predicate predicate, F callback) {
        co_await engine::WaitUntil([&predicate] { return static_cast<bool>(predicate()); });
        callback();
    }
};

} // namespace Tessmark
