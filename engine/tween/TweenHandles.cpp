// What a Tween or Sequence handle does: each call finds its slot by generation and does nothing
// once the tween is gone.

#include "engine/tween/TweenAwait.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/detail/TweenHelpers.h"

namespace engine {

using detail::TweenColdSlot;
using detail::TweenKind;
using namespace detail; // TweenFlag, helpers

bool Tween::IsActive() const {
    const TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    return slot && !(slot->flags & (kFinished | kKilled));
}

bool Tween::IsPlaying() const {
    const TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    return slot && !(slot->flags & (kFinished | kKilled | kPaused));
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr) {
        if (slot->flags & kNested)
            m_system->LeaveDenseStep(m_index);
        slot->ease = ease;
        if (slot->flags & kFastRun)
            m_system
                ->m_floatRuns[static_cast<size_t>(m_system->m_cold[static_cast<size_t>(m_index)].runIndex)]
                .mode = detail::MakeRunMode(EaseFromNumber(static_cast<int>(ease)), slot->flags & kUnscaled);
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    if (slot && !(slot->flags & (kNested | kStarted))) {
        const float delay = SafeSeconds(seconds);
        m_system->m_cold[static_cast<size_t>(m_index)].delay = delay;
        slot->elapsed = -delay;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    if (slot && !(slot->flags & kNested)) {
        m_system->LeaveDenseStep(m_index);
        slot->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    }
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr) {
        if (slot->flags & kSequenceRun)
            m_system->LeaveDenseStep(m_index);
        slot->flags =
            static_cast<uint16_t>(unscaled ? (slot->flags | kUnscaled) : (slot->flags & ~kUnscaled));
        if (slot->flags & kFastRun)
            m_system
                ->m_floatRuns[static_cast<size_t>(m_system->m_cold[static_cast<size_t>(m_index)].runIndex)]
                .mode = detail::MakeRunMode(EaseFromNumber(static_cast<int>(slot->ease)), unscaled);
    }
    return *this;
}

Tween& Tween::OnComplete(Object& owner, TweenCallback callback) {
    if (const TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr) {
        if (slot->flags & kNested)
            m_system->LeaveDenseStep(m_index);
        m_system->SetCallback(m_index, owner, callback);
    }
    return *this;
}

Tween& Tween::Play() {
    TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    if (slot && !(slot->flags & kNested))
        slot->flags = static_cast<uint16_t>(slot->flags & ~kPaused);
    return *this;
}

Tween& Tween::Pause() {
    TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    if (slot && !(slot->flags & kNested)) {
        m_system->LeaveDenseStep(m_index);
        slot->flags = static_cast<uint16_t>(slot->flags | kPaused);
    }
    return *this;
}

void Tween::Kill() {
    if (m_system && m_system->Find(*this)) {
        m_system->KillSlot(m_index);
        m_system->WakeEnded();
    }
}

void Tween::Complete() {
    const TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    if (slot && !(slot->flags & (kNested | kFinished | kKilled))) {
        m_system->CompleteSlot(m_index);
        m_system->WakeEnded();
    }
}

void TweenWait::Park(RoutineWaker waker) const {
    if (tween.m_system)
        tween.m_system->Park(tween, waker);
    else
        waker.Wake();
}

float Tween::duration() const {
    const TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    return slot ? slot->duration : 0.0f;
}

Sequence& Sequence::Append(const Tween& step) {
    if (m_system)
        m_system->AddStep(*this, step, -1.0f, false);
    return *this;
}

Sequence& Sequence::Join(const Tween& step) {
    if (m_system)
        m_system->AddStep(*this, step, -1.0f, true);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& step) {
    if (m_system)
        m_system->AddStep(*this, step, SafeSeconds(atSeconds), false);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (m_system)
        m_system->AddInterval(*this, SafeSeconds(seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(Object& owner, TweenCallback callback) {
    if (m_system)
        m_system->AddCallback(*this, 0.0f, true, owner, callback);
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, Object& owner, TweenCallback callback) {
    if (m_system)
        m_system->AddCallback(*this, SafeSeconds(atSeconds), false, owner, callback);
    return *this;
}

} // namespace engine
