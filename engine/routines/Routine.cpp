#include "engine/routines/Routine.h"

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

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    detail::RoutinePromise& outer = parent.promise();
    detail::RoutinePromise& inner = child.promise();
    inner.slot = outer.slot;
    inner.nested = true;
    inner.link = parent;
    outer.Root().link = child;
    return child;
}

namespace detail {

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(Routine::Handle self) noexcept {
    RoutinePromise& promise = self.promise();
    RoutinePromise& root = promise.Root();
    if (promise.nested && !promise.failed) {
        root.link = promise.link;
        return promise.link;
    }
    // An ended top-level routine (or a failed nested one, which ends its whole routine) registers no
    // wait; its scheduler sees the end here.
    root.SetState(RoutineState::Ended);
    return std::noop_coroutine();
}

} // namespace detail
} // namespace engine
