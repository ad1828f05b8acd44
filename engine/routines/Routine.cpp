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
    inner.scheduler = outer.scheduler;
    inner.slot = outer.slot;
    inner.parent = parent;
    if (inner.scheduler)
        inner.scheduler->SetLeaf(inner.slot, child);
    return child;
}

bool RoutineHandle::IsRunning() const { return m_scheduler && m_scheduler->IsRunning(m_slot, m_generation); }

void WaitFor::await_suspend(Routine::Handle h) const {
    detail::SuspendOn(h, detail::WaitKind::OtherRoutine, 0, nullptr, nullptr, other.m_scheduler, other.m_slot,
                      other.m_generation);
}

namespace detail {

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(Routine::Handle self) noexcept {
    RoutinePromise& promise = self.promise();
    if (promise.parent && !promise.failed) {
        if (promise.scheduler)
            promise.scheduler->SetLeaf(promise.slot, promise.parent);
        return promise.parent;
    }
    return std::noop_coroutine();
}

void RoutinePromise::unhandled_exception() noexcept {
    failed = true;
    if (scheduler)
        scheduler->ReportFailure(slot, std::current_exception());
}

void SuspendOn(Routine::Handle waiting, WaitKind kind, double amount, bool (*condition)(void*), void* context,
               RoutineScheduler* otherScheduler, int32_t otherSlot, uint32_t otherGeneration) {
    RoutinePromise& promise = waiting.promise();
    promise.scheduler->Suspend(promise.slot, waiting, kind, amount, condition, context, otherScheduler, otherSlot,
                               otherGeneration);
}

} // namespace detail
} // namespace engine
