#include "engine/routines/Routine.h"

#include "engine/routines/RoutineScheduler.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle)
            m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle)
        m_handle.destroy();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    detail::RoutinePromise& outer = parent.promise();
    detail::RoutinePromise& inner = child.promise();
    inner.waits = outer.waits;
    inner.slot = outer.slot;
    inner.parent = parent;
    return child;
}

bool RoutineHandle::IsRunning() const { return m_scheduler && m_scheduler->IsRunning(m_slot, m_generation); }

namespace detail {

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(Routine::Handle self) noexcept {
    RoutinePromise& promise = self.promise();
    if (promise.parent && !promise.failed)
        return promise.parent;
    return std::noop_coroutine();
}

void RoutinePromise::unhandled_exception() noexcept {
    failed = true;
    if (waits)
        static_cast<RoutineScheduler*>(waits)->ReportFailure(slot, std::current_exception());
}

} // namespace detail
} // namespace engine
