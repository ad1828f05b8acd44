// What a Tween or Sequence handle does: each call finds its system through the handle registry and
// its slot by generation, and does nothing once either is gone.

#include "engine/tween/TweenAwait.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/detail/TweenHelpers.h"

namespace engine {

using detail::TweenColdSlot;
using detail::TweenKind;
using namespace detail; // TweenFlag, helpers

TweenSystem* Tween::System() const {
    // Looked up anew on each call instead of keeping a pointer, so a handle may outlive its
    // system.
    return HandleOwner::Find<TweenSystem>(m_handle.owner);
}

bool Tween::IsActive() const {
    TweenSystem* system = System();
    const TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr;
    // Finding the slot is not enough: a kill of a nested step, or one made while tweens are being
    // stepped, only marks the slot and leaves its release for later.
    return slot && !(slot->flags & (kFinished | kKilled));
}

bool Tween::IsPlaying() const {
    TweenSystem* system = System();
    const TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr;
    // A tween waiting out its delay counts as playing. Pause marks one slot only, so a step does
    // not show that its sequence is paused.
    return slot && !(slot->flags & (kFinished | kKilled | kPaused));
}

Tween& Tween::SetEase(Ease ease) {
    TweenSystem* system = System();
    if (TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr) {
        // A dense sequence run holds copies of its steps' eases, so the whole sequence leaves it
        // and copies them again when it next enters.
        if (slot->flags & kNested)
            system->LeaveDenseStep(index());
        slot->ease = ease;
        // A top-level float run can stay where it is. Its mode packs the ease together with the
        // unscaled bit, so both are rebuilt.
        if (slot->flags & kFastRun)
            system->m_floatRuns[static_cast<size_t>(system->m_cold[static_cast<size_t>(index())].runIndex)]
                .mode = detail::MakeRunMode(EaseFromNumber(static_cast<int>(ease)), slot->flags & kUnscaled);
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    TweenSystem* system = System();
    TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr;
    // Refused once started, because elapsed then holds real progress that the next lines would
    // overwrite.
    if (slot && !(slot->flags & (kNested | kStarted))) {
        const float delay = SafeSeconds(seconds);
        system->m_cold[static_cast<size_t>(index())].delay = delay;
        // The delay is negative time: 0.5 seconds start elapsed at -0.5, and the first loop begins
        // when it reaches 0.
        slot->elapsed = -delay;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    TweenSystem* system = System();
    TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr;
    if (slot && !(slot->flags & kNested)) {
        // Float runs model a single loop, and a sequence run computed its leaving time from the
        // old count, so neither may go on with a new one.
        system->LeaveDenseStep(index());
        // Any negative count is stored as -1, so -5 also means for ever.
        slot->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    }
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    TweenSystem* system = System();
    if (TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr) {
        // A sequence run copied the time choice into its header when it started, so it has to
        // leave to pick up the new one.
        if (slot->flags & kSequenceRun)
            system->LeaveDenseStep(index());
        slot->flags =
            static_cast<uint16_t>(unscaled ? (slot->flags | kUnscaled) : (slot->flags & ~kUnscaled));
        if (slot->flags & kFastRun)
            system->m_floatRuns[static_cast<size_t>(system->m_cold[static_cast<size_t>(index())].runIndex)]
                .mode = detail::MakeRunMode(EaseFromNumber(static_cast<int>(slot->ease)), unscaled);
    }
    return *this;
}

Tween& Tween::OnComplete(Object& owner, TweenCallback callback) {
    TweenSystem* system = System();
    if (const TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr) {
        // Dense sequence runs never run callbacks of their steps, and a sequence with such a step
        // is not let in. A top-level tween may stay, since its end is handled outside the tight
        // loop. An empty callback removes the present one.
        if (slot->flags & kNested)
            system->LeaveDenseStep(index());
        system->SetCallback(index(), owner, callback);
    }
    return *this;
}

Tween& Tween::Play() {
    TweenSystem* system = System();
    TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr;
    if (slot && !(slot->flags & kNested))
        slot->flags = static_cast<uint16_t>(slot->flags & ~kPaused);
    return *this;
}

Tween& Tween::Pause() {
    TweenSystem* system = System();
    TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr;
    if (slot && !(slot->flags & kNested)) {
        // The run loops do not look at kPaused. Leaving first copies the current time back to the
        // slot, and the flag then keeps the tween from being taken in again.
        system->LeaveDenseStep(index());
        slot->flags = static_cast<uint16_t>(slot->flags | kPaused);
    }
    return *this;
}

void Tween::Kill() {
    TweenSystem* system = System();
    if (system && system->Find(*this)) {
        // Unlike Complete, this also works on a step of a sequence. The slot may be released here,
        // so nothing reads it afterwards.
        system->KillSlot(index());
        system->WakeEnded();
    }
}

void Tween::Complete() {
    TweenSystem* system = System();
    const TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr;
    if (slot && !(slot->flags & (kNested | kFinished | kKilled))) {
        system->CompleteSlot(index());
        // Comes after CompleteSlot, which runs the callbacks, so awaiting routines resume once
        // those are done.
        system->WakeEnded();
    }
}

void TweenWait::Park(RoutineWaker waker) const {
    if (TweenSystem* system = tween.System())
        system->Park(tween, waker);
    else
        waker.Wake();
}

float Tween::duration() const {
    TweenSystem* system = System();
    const TweenSystem::Slot* slot = system ? system->Find(*this) : nullptr;
    return slot ? slot->duration : 0.0f;
}

Sequence& Sequence::Append(const Tween& step) {
    if (TweenSystem* system = System())
        system->AddStep(*this, step, -1.0f, false);
    return *this;
}

Sequence& Sequence::Join(const Tween& step) {
    if (TweenSystem* system = System())
        system->AddStep(*this, step, -1.0f, true);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& step) {
    if (TweenSystem* system = System())
        system->AddStep(*this, step, SafeSeconds(atSeconds), false);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenSystem* system = System())
        system->AddInterval(*this, SafeSeconds(seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(Object& owner, TweenCallback callback) {
    if (TweenSystem* system = System())
        system->AddCallback(*this, 0.0f, true, owner, callback);
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, Object& owner, TweenCallback callback) {
    if (TweenSystem* system = System())
        system->AddCallback(*this, SafeSeconds(atSeconds), false, owner, callback);
    return *this;
}

} // namespace engine
