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
    detail::RoutinePromise& inner = child.promise();
    inner.top = &parent.promise().root();
    inner.nested = true;
    inner.link = parent;
    return child;
}

namespace detail {

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(Routine::Handle self) noexcept {
    RoutinePromise& promise = self.promise();
    if (promise.nested && !promise.failed)
        return promise.link;
    // An ended top-level routine (or a failed nested one, which ends its whole routine) registers no
    // wait; its scheduler sees the end here.
    promise.root().state = RoutineState::Ended;
    return std::noop_coroutine();
}

} // namespace detail
} // namespace engine
