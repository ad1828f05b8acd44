// The dense run arrays: running top-level float tweens and simple sequences of float steps, copied
// out of their slots so the commonest tweens are stepped by tight loops over contiguous records. The
// general step in TweenStep.cpp stays the reference: a run leaves for it whenever it would do
// anything the loops do not model.

#include "engine/core/Component.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/detail/EaseFormulas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

using detail::TweenColdSlot;
using detail::TweenKind;
using namespace detail; // TweenFlag

namespace {

constexpr size_t kTargetAhead = 16;

// The run arrays as one update's loops see them.
struct RunArrays {
    detail::FloatRun* runs;
    float* elapsed;
    int32_t* slots;
    TweenColdSlot* cold;
    size_t count;
    float deltas[2]; // scaled, unscaled: indexed by the mode's top bit
};

constexpr detail::RunMode kRunEaseBits = static_cast<detail::RunMode>(~detail::kRunUnscaled);

// Moves a run that goes on down over the runs that left the array.
inline void KeepRun(const RunArrays& a, size_t at, size_t kept) {
    if (kept != at) {
        a.cold[static_cast<size_t>(a.slots[at])].runIndex = static_cast<int32_t>(kept);
        a.runs[kept] = a.runs[at];
        a.elapsed[kept] = a.elapsed[at];
        a.slots[kept] = a.slots[at];
    }
}

// Inside a catch block: the run's setter threw. Logged with its target; the run then leaves the
// array as one whose target is gone, so the tween stops without its callbacks.
[[gnu::cold, gnu::noinline]] void RunSetterFailed(detail::FloatRun& run) noexcept {
    detail::ReportHookFailure(*run.target, "TweenSetter");
    run.target = nullptr;
}

// Steps the runs from `at` on while they have the ease E and simply go on, with E's formula
// inlined; returns the first run of another ease, that leaves the array, whose setter threw, or
// that comes after a setter destroyed a watched object.
template <Ease E> size_t StepSameEase(const RunArrays& a, size_t at, size_t& keptOut) {
    // A local count: the setter may write anywhere, so the compiler would store one behind a
    // reference after every call.
    size_t kept = keptOut;
    const uint64_t destructions = Object::WatchedDestructions();
    for (; at < a.count; ++at) {
        // The targets are the one scattered write of the loop: fetch them ahead, at the first byte
        // past the Object base, where the fields a setter writes begin (a hint: a run that left holds
        // no target, and a prefetch never faults).
        if (at + kTargetAhead < a.count)
            __builtin_prefetch(
                reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(a.runs[at + kTargetAhead].target) +
                                              sizeof(Object)),
                1);
        detail::FloatRun& run = a.runs[at];
        if ((run.mode & kRunEaseBits) != static_cast<detail::RunMode>(E))
            break;
        const float elapsed = a.elapsed[at] + a.deltas[run.mode >> 7];
        if (!run.target || elapsed >= run.duration || Object::WatchedDestructions() != destructions)
            break;
        a.elapsed[at] = elapsed;
        try {
            run.setter(*run.target, Lerp(run.from, run.to, detail::EvaluateEase(E, elapsed / run.duration)));
        } catch (...) {
            RunSetterFailed(run);
            break;
        }
        KeepRun(a, at, kept++);
    }
    keptOut = kept;
    return at;
}

// The least elapsed time at which the general step of a sequence wraps its loop (the whole number
// of loops in elapsed / length passes completedLoops) or ends it: the quotient grows with the time,
// so step from the product to the exact edge.
float LeaveTime(float length, int loops, int completedLoops) {
    const auto wraps = [&](float elapsed) { return static_cast<int>(elapsed / length) > completedLoops; };
    float at = static_cast<float>(completedLoops + 1) * length;
    while (!wraps(at))
        at = std::nextafter(at, std::numeric_limits<float>::infinity());
    for (float below = std::nextafter(at, 0.0f); below > 0.0f && wraps(below);
         below = std::nextafter(at, 0.0f))
        at = below;
    return loops >= 0 ? std::min(at, length * static_cast<float>(loops)) : at;
}

// Steps one sequence run within its loop; false when the general step must take this update (a
// loop wraps, the sequence ends, or the setter of step `failed` threw: that one is logged, and the
// run is left as it was before this update). `changed` gets a bit for each step that started or
// finished, whose own slot the caller then updates.
[[gnu::always_inline]] inline bool StepSequenceCells(detail::SequenceRunCell* cells, float delta,
                                                     uint64_t destructions, uint8_t& changed, int& failed) {
    detail::SequenceRunHeader& head = cells[0].header;
    const float before = head.elapsed;
    const float elapsed = before + delta;
    if (elapsed >= head.leaveAt)
        return false;
    head.elapsed = elapsed;
    const float local = elapsed - head.loopStart;
    for (int k = head.cursor; k < head.count; ++k) {
        const detail::SequenceRunStep& step = cells[1 + k].step;
        const float at = local - step.start;
        if (at < 0.0f)
            break;
        const auto bit = static_cast<uint8_t>(1u << k);
        if (head.finished & bit)
            continue;
        // A setter destroyed a watched object: the rest waits for the check of the next update.
        if (Object::WatchedDestructions() != destructions)
            break;
        const bool finished = at >= step.duration;
        try {
            step.setter(*step.target,
                        Lerp(step.from, step.to,
                             detail::EvaluateEase(head.eases[k], finished ? 1.0f : at / step.duration)));
        } catch (...) {
            detail::ReportHookFailure(*step.target, "TweenSetter");
            head.elapsed = before;
            failed = k;
            return false;
        }
        if (!(head.started & bit) || finished) {
            head.started |= bit;
            head.finished |= finished ? bit : 0;
            changed |= bit;
        }
    }
    while (head.cursor < head.count && ((head.finished >> head.cursor) & 1u))
        ++head.cursor;
    return true;
}

using SameEaseStep = size_t (*)(const RunArrays&, size_t, size_t&);

template <size_t... E>
constexpr std::array<SameEaseStep, sizeof...(E)> SameEaseSteps(std::index_sequence<E...>) {
    return {&StepSameEase<static_cast<Ease>(E)>...};
}

constexpr auto kSameEaseSteps = SameEaseSteps(std::make_index_sequence<kEaseCount>());

} // namespace

void TweenSystem::StepFloatRuns(float scaledDelta, float unscaledDelta) {
    const RunArrays arrays{m_floatRuns.data(), m_runElapsed.data(), m_runSlots.data(),
                           m_cold.data(),      m_floatRuns.size(),  {scaledDelta, unscaledDelta}};
    const size_t count = arrays.count;
    size_t kept = 0;
    size_t i = 0;
    // A setter destroyed a watched object: the runs still to come are checked now, those already
    // stepped at the next update.
    uint64_t seen = m_seenDestructions;
    while (i < count) {
        if (Object::WatchedDestructions() != seen) {
            ForgetDeadRuns(i, count);
            seen = Object::WatchedDestructions();
        }
        const auto ease = static_cast<detail::RunMode>(m_floatRuns[i].mode & kRunEaseBits);
        i = kSameEaseSteps[ease](arrays, i, kept);
        if (i == count)
            break;
        detail::FloatRun& run = m_floatRuns[i];
        if ((run.mode & kRunEaseBits) != ease || (run.target && Object::WatchedDestructions() != seen))
            continue; // the loop of its own ease takes it, or it waits for the check above
        // The run leaves the array: released, its target died, or it ends now.
        const int32_t index = m_runSlots[i++];
        if (index < 0)
            continue;
        Slot& slot = m_slots[static_cast<size_t>(index)];
        slot.flags &= static_cast<uint16_t>(~kFastRun);
        m_cold[static_cast<size_t>(index)].runIndex = -1;
        if (!run.target) {
            Release(index);
            continue;
        }
        try {
            run.setter(*run.target, Lerp(run.from, run.to, 1.0f));
        } catch (...) {
            SetterFailed(index, run.target);
            Release(index);
            continue;
        }
        slot.elapsed =
            m_runElapsed[i - 1] + ((run.mode & detail::kRunUnscaled) ? unscaledDelta : scaledDelta);
        slot.completedLoops = 1;
        FinishRoot(Entry{index, slot.generation});
    }
    m_floatRuns.resize(kept);
    m_runElapsed.resize(kept);
    m_runSlots.resize(kept);
}

void TweenSystem::ForgetDeadRuns(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (m_floatRuns[i].target && !m_slots[static_cast<size_t>(m_runSlots[i])].target)
            m_floatRuns[i].target = nullptr;
}

bool TweenSystem::TryStartFastRun(const Entry& tween) {
    Slot& slot = m_slots[static_cast<size_t>(tween.index)];
    // Only a float tween that has begun its single run: delays, loops and pauses stay in the
    // general step.
    if (slot.kind != TweenKind::Float || slot.loops != 1 || slot.elapsed < 0.0f || slot.duration <= 0.0f ||
        (slot.flags & (kNested | kPaused | kKilled | kFinished)))
        return false;
    Object* target = slot.target.Get();
    if (!target)
        return false; // its setter destroyed it: the general step drops the tween next time
    target->Watch();
    m_cold[static_cast<size_t>(tween.index)].runIndex = static_cast<int32_t>(m_floatRuns.size());
    m_floatRuns.push_back(detail::FloatRun{
        target, slot.link.setter, slot.duration, slot.floatFrom, slot.floatTo,
        detail::MakeRunMode(EaseFromNumber(static_cast<int>(slot.ease)), slot.flags & kUnscaled)});
    m_runElapsed.push_back(slot.elapsed);
    m_runSlots.push_back(tween.index);
    slot.flags |= kFastRun;
    return true;
}

void TweenSystem::LeaveFastRun(int32_t index) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    TweenColdSlot& cold = m_cold[static_cast<size_t>(index)];
    const auto run = static_cast<size_t>(cold.runIndex);
    slot.elapsed = m_runElapsed[run];
    DropRun(run);
    cold.runIndex = -1;
    slot.flags &= static_cast<uint16_t>(~kFastRun);
    m_pending.push_back(Entry{index, slot.generation});
}

void TweenSystem::DropRun(size_t run) {
    m_floatRuns[run].target = nullptr;
    m_runSlots[run] = -1;
}

void TweenSystem::CheckWatchedTargets() {
    if (Object::WatchedDestructions() == m_seenDestructions)
        return;
    ForgetDeadRuns(0, m_floatRuns.size());
    ForgetDeadSequenceRuns(0);
    m_seenDestructions = Object::WatchedDestructions();
}

void TweenSystem::StepSequenceRuns(float scaledDelta, float unscaledDelta) {
    const float deltas[2] = {scaledDelta, unscaledDelta};
    detail::SequenceRunCell* const cells = m_sequenceCells.data();
    const size_t count = m_sequenceCells.size();
    uint64_t seen = m_seenDestructions;
    size_t kept = 0;
    for (size_t at = 0; at < count;) {
        if (Object::WatchedDestructions() != seen) {
            ForgetDeadSequenceRuns(at);
            seen = Object::WatchedDestructions();
        }
        const detail::SequenceRunHeader& head = cells[at].header;
        const size_t length = 1u + head.count;
        uint8_t changed = 0;
        int failed = -1;
        if (head.slot < 0) {
            // released or gone back to the general step
        } else if (!StepSequenceCells(cells + at, deltas[head.unscaled], seen, changed, failed)) {
            // The general step skips a step whose setter threw, as one whose target is gone.
            if (failed >= 0)
                m_slots[static_cast<size_t>(StepOf(head.slot, failed))].flags |= kKilled;
            LeaveSequenceRun(head.slot, true);
        } else {
            if (changed)
                SyncSequenceSteps(cells + at, changed);
            if (kept != at) {
                m_cold[static_cast<size_t>(head.slot)].runIndex = static_cast<int32_t>(kept);
                std::copy(cells + at, cells + at + length, cells + kept);
            }
            kept += length;
        }
        at += length;
    }
    m_sequenceCells.resize(kept);
}

void TweenSystem::SyncSequenceSteps(const detail::SequenceRunCell* cells, uint8_t changed) {
    const detail::SequenceRunHeader& head = cells[0].header;
    const float local = head.elapsed - head.loopStart;
    for (int k = 0; k < head.count; ++k) {
        const auto bit = static_cast<uint8_t>(1u << k);
        if (!(changed & bit))
            continue;
        Slot& slot = m_slots[static_cast<size_t>(StepOf(head.slot, k))];
        slot.flags |= kStarted;
        if (head.finished & bit) {
            slot.flags |= kFinished;
            slot.elapsed = local - cells[1 + k].step.start;
            slot.completedLoops = 1;
        }
    }
}

bool TweenSystem::TryStartSequenceRun(const Entry& tween) {
    Slot& root = m_slots[static_cast<size_t>(tween.index)];
    if (root.kind != TweenKind::Sequence || root.elapsed < 0.0f ||
        (root.flags & (kNested | kPaused | kKilled | kFinished | kNoRun)))
        return false;
    int count = 0;
    bool possible = (root.flags & kInOrder) && root.duration > 0.0f;
    for (int32_t c = root.link.steps.first; c >= 0 && possible;
         c = m_slots[static_cast<size_t>(c)].nextSibling) {
        const Slot& step = m_slots[static_cast<size_t>(c)];
        possible = step.kind == TweenKind::Float && step.loops == 1 && step.duration > 0.0f &&
                   (step.flags & kHasTarget) && !(step.flags & kKilled) && ++count <= detail::kMaxRunSteps;
    }
    if (!possible) {
        root.flags |= kNoRun; // none of this changes once the sequence has started
        return false;
    }
    for (int32_t c = root.link.steps.first; c >= 0; c = m_slots[static_cast<size_t>(c)].nextSibling) {
        const Slot& step = m_slots[static_cast<size_t>(c)];
        if ((step.flags & kHasCallback) || !step.target)
            return false; // the general step runs the callback, or skips the step of a dead target
    }
    m_cold[static_cast<size_t>(tween.index)].runIndex = static_cast<int32_t>(m_sequenceCells.size());
    detail::SequenceRunCell head{};
    head.header.slot = tween.index;
    head.header.elapsed = root.elapsed;
    head.header.leaveAt = LeaveTime(root.duration, root.loops, root.completedLoops);
    // The same arithmetic as the general step, so both see the same time into the loop.
    head.header.loopStart = static_cast<float>(root.completedLoops) * root.duration;
    head.header.count = static_cast<uint8_t>(count);
    head.header.unscaled = (root.flags & kUnscaled) ? 1 : 0;
    m_sequenceCells.push_back(head);
    int k = 0;
    for (int32_t c = root.link.steps.first; c >= 0; c = m_slots[static_cast<size_t>(c)].nextSibling, ++k) {
        const Slot& step = m_slots[static_cast<size_t>(c)];
        Object* target = step.target.Get();
        target->Watch();
        detail::SequenceRunCell cell{};
        cell.step = detail::SequenceRunStep{target,        step.link.setter, step.startInParent,
                                            step.duration, step.floatFrom,   step.floatTo};
        m_sequenceCells.push_back(cell);
        // Back through the index: push_back may have moved the header.
        detail::SequenceRunHeader& header =
            m_sequenceCells[static_cast<size_t>(m_cold[static_cast<size_t>(tween.index)].runIndex)].header;
        header.eases[k] = step.ease;
        const auto bit = static_cast<uint8_t>(1u << k);
        if (step.flags & kStarted)
            header.started |= bit;
        if (step.flags & kFinished)
            header.finished |= bit;
    }
    detail::SequenceRunHeader& header =
        m_sequenceCells[static_cast<size_t>(m_cold[static_cast<size_t>(tween.index)].runIndex)].header;
    while (header.cursor < header.count && ((header.finished >> header.cursor) & 1u))
        ++header.cursor;
    root.flags |= kSequenceRun;
    return true;
}

void TweenSystem::LeaveSequenceRun(int32_t index, bool requeue) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    TweenColdSlot& cold = m_cold[static_cast<size_t>(index)];
    detail::SequenceRunHeader& head = m_sequenceCells[static_cast<size_t>(cold.runIndex)].header;
    slot.elapsed = head.elapsed;
    head.slot = -1;
    cold.runIndex = -1;
    slot.flags &= static_cast<uint16_t>(~kSequenceRun);
    if (requeue)
        m_pending.push_back(Entry{index, slot.generation});
}

void TweenSystem::ForgetDeadSequenceRuns(size_t from) {
    for (size_t at = from; at < m_sequenceCells.size(); at += 1u + m_sequenceCells[at].header.count) {
        const detail::SequenceRunHeader& head = m_sequenceCells[at].header;
        if (head.slot < 0)
            continue;
        for (int k = 0; k < head.count; ++k)
            if (!m_slots[static_cast<size_t>(StepOf(head.slot, k))].target) {
                LeaveSequenceRun(head.slot, true);
                break;
            }
    }
}

void TweenSystem::LeaveDenseStep(int32_t index) {
    int32_t root = index;
    while (m_cold[static_cast<size_t>(root)].parent >= 0)
        root = m_cold[static_cast<size_t>(root)].parent;
    const uint16_t flags = m_slots[static_cast<size_t>(root)].flags;
    if (flags & kFastRun)
        LeaveFastRun(root);
    else if (flags & kSequenceRun)
        LeaveSequenceRun(root, true);
}

int32_t TweenSystem::StepOf(int32_t sequence, int k) const {
    int32_t c = m_slots[static_cast<size_t>(sequence)].link.steps.first;
    for (; k > 0; --k)
        c = m_slots[static_cast<size_t>(c)].nextSibling;
    return c;
}

} // namespace engine
