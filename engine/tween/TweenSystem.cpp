#include "engine/tween/TweenSystem.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedChange.h"
#include "engine/core/Transform.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/tween/TweenAwait.h"
#include "engine/tween/detail/EaseFormulas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <utility>

namespace engine {

using detail::TweenColdSlot;
using detail::TweenKind;
using namespace detail; // TweenFlag

namespace {

constexpr float kToEnd = std::numeric_limits<float>::infinity();

// Same convention as authored rotations: yaw about Y, then pitch about X, then roll about Z.
glm::quat EulerDegreesToQuat(const glm::vec3& euler) {
    const glm::quat yaw = glm::angleAxis(glm::radians(euler.y), glm::vec3(0, 1, 0));
    const glm::quat pitch = glm::angleAxis(glm::radians(euler.x), glm::vec3(1, 0, 0));
    const glm::quat roll = glm::angleAxis(glm::radians(euler.z), glm::vec3(0, 0, 1));
    return glm::normalize(yaw * pitch * roll);
}

glm::vec3 Vec3(const float (&v)[4]) {
    return glm::vec3(v[0], v[1], v[2]);
}
void Store(float (&out)[4], const glm::vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
glm::quat Quat(const float (&v)[4]) {
    return glm::quat(v[3], v[0], v[1], v[2]);
}
void Store(float (&out)[4], const glm::quat& q) {
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}
// Counters keep their 64-bit ends in the first two floats of from/to.
void StoreInt64(float (&out)[4], int64_t value) {
    std::memcpy(out, &value, sizeof value);
}
int64_t LoadInt64(const float (&in)[4]) {
    int64_t value;
    std::memcpy(&value, in, sizeof value);
    return value;
}

float SafeSeconds(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

// One swing per half sine wave; swings back past the start are scaled by elasticity; the
// amplitude falls linearly to 0, so the punch ends exactly on its start.
float PunchWave(float t, int swings, float elasticity) {
    if (t <= 0.0f || t >= 1.0f)
        return 0.0f;
    const float wave = std::sin(t * static_cast<float>(swings) * 3.14159265358979f);
    return (1.0f - t) * (wave < 0.0f ? wave * elasticity : wave);
}

// The byte length of the first `count` code points of a UTF-8 text.
size_t Utf8Prefix(const std::string& text, size_t count) {
    size_t at = 0;
    while (at < text.size() && count > 0) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u)
            ++at;
        --count;
    }
    return at;
}

size_t Utf8Length(const std::string& text) {
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    return count;
}

uint64_t TransformHash(const Transform* transform) {
    return (reinterpret_cast<uintptr_t>(transform) >> 4) * 0x9E3779B97F4A7C15ull;
}

// One of 64 bits, from the hash's top bits.
uint64_t TransformBit(const Transform* transform) {
    return uint64_t{1} << (TransformHash(transform) >> 58);
}

// Where a target sits in the hierarchy, looked up once when its tween is made.
const Transform* TargetTransform(const Object* target) {
    if (const auto* component = dynamic_cast<const Component*>(target))
        return &component->transform();
    const auto* object = dynamic_cast<const GameObject*>(target);
    return object ? &object->transform() : nullptr;
}

constexpr size_t kPrefetchAhead = 32;
} // namespace

// ---- handles -------------------------------------------------------------------------------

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

// ---- the system ----------------------------------------------------------------------------

TweenSystem& Tweens(Scene& scene) {
    return scene.Service<TweenSystem>();
}

TweenSystem::TweenSystem(Scene& scene) : m_scene(scene) {
    m_scene.AddSystem(FrameStage::Tween, *this);
}

TweenSystem::~TweenSystem() {
    m_scene.RemoveSystem(*this);
}

void TweenSystem::RunStage(FrameStage stage, Scene& scene) {
    if (stage == FrameStage::Tween)
        Update(scene.time().deltaTime, scene.time().unscaledDeltaTime);
}

void TweenSystem::Reserve(int tweens) {
    const size_t count = tweens > 0 ? static_cast<size_t>(tweens) : 0u;
    m_slots.reserve(count);
    m_values.reserve(count);
    m_cold.reserve(count);
    m_targetTransforms.reserve(count);
    ReserveTransformCounts(count);
    m_free.reserve(count);
    m_running.reserve(count);
    m_floatRuns.reserve(count);
    m_runElapsed.reserve(count);
    m_runSlots.reserve(count);
    m_sequenceCells.reserve(count);
    m_pending.reserve(count);
    m_callbacks.reserve(count);
    m_finishedRoots.reserve(count);
}

bool TweenSystem::Valid(int32_t index, uint32_t generation) const {
    return index >= 0 && static_cast<size_t>(index) < m_slots.size() &&
           m_slots[static_cast<size_t>(index)].generation == generation &&
           (m_slots[static_cast<size_t>(index)].flags & kAlive);
}

TweenSystem::Slot* TweenSystem::Find(const Tween& handle) {
    return Valid(handle.m_index, handle.m_generation) ? &m_slots[static_cast<size_t>(handle.m_index)]
                                                      : nullptr;
}

const TweenSystem::Slot* TweenSystem::Find(const Tween& handle) const {
    return Valid(handle.m_index, handle.m_generation) ? &m_slots[static_cast<size_t>(handle.m_index)]
                                                      : nullptr;
}

TweenSystem::Entry TweenSystem::Acquire(TweenKind kind, Object* target, float duration) {
    PLUMBROOK_ASSERT(!m_stepping, "tweens cannot be created from inside a float setter");
    int32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<int32_t>(m_slots.size());
        m_slots.emplace_back();
        m_values.emplace_back();
        m_cold.emplace_back();
        m_targetTransforms.emplace_back();
        // Every list the step touches holds at most one entry per slot; growing them with the
        // pool keeps the step itself from allocating.
        Reserve(static_cast<int>(m_slots.capacity()));
    }
    Slot& slot = m_slots[static_cast<size_t>(index)];
    slot.target = Ref<Object>(target);
    slot.link = {};
    slot.elapsed = 0.0f;
    slot.duration = SafeSeconds(duration);
    slot.loops = 1;
    slot.completedLoops = 0;
    slot.kind = kind;
    slot.ease = Ease::Unset;
    slot.flags = static_cast<uint16_t>(kAlive | (target ? kHasTarget : 0));
    slot.nextSibling = -1;
    slot.startInParent = 0.0f;
    slot.floatFrom = slot.floatTo = 0.0f;
    m_values[static_cast<size_t>(index)] = detail::TweenValues();
    if (const Transform* transform = TargetTransform(target)) {
        m_targetTransforms[static_cast<size_t>(index)] = transform;
        ++TransformCount(transform);
    }
    ++m_liveCount;
    const Entry entry{index, slot.generation};
    m_pending.push_back(entry);
    return entry;
}

Tween TweenSystem::MakeTransformTween(TweenKind kind, Transform& target, const glm::vec3& to,
                                      float duration) {
    const Entry e = Acquire(kind, &target, duration);
    Store(m_values[static_cast<size_t>(e.index)].to, to);
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::Move(Transform& target, const glm::vec3& to, float duration) {
    return MakeTransformTween(TweenKind::Position, target, to, duration);
}

Tween TweenSystem::MoveLocal(Transform& target, const glm::vec3& to, float duration) {
    return MakeTransformTween(TweenKind::LocalPosition, target, to, duration);
}

Tween TweenSystem::MoveAxis(Transform& target, int axis, float to, float duration) {
    PLUMBROOK_ASSERT(axis >= 0 && axis <= 2, "axis is 0 (x), 1 (y) or 2 (z)");
    const Entry e = Acquire(TweenKind::PositionAxis, &target, duration);
    detail::TweenValues& values = m_values[static_cast<size_t>(e.index)];
    values.param = axis < 0 ? 0 : (axis > 2 ? 2 : axis);
    values.to[0] = to;
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::Jump(Transform& target, const glm::vec3& to, float power, int jumps, float duration) {
    Tween tween = MakeTransformTween(TweenKind::Jump, target, to, duration);
    detail::TweenValues& values = m_values[static_cast<size_t>(tween.m_index)];
    values.amount = power;
    values.param = jumps < 1 ? 1 : jumps;
    return tween;
}

Tween TweenSystem::Scale(Transform& target, const glm::vec3& to, float duration) {
    return MakeTransformTween(TweenKind::Scale, target, to, duration);
}

Tween TweenSystem::PunchScale(Transform& target, const glm::vec3& punch, float duration, int vibrato,
                              float elasticity) {
    Tween tween = MakeTransformTween(TweenKind::PunchScale, target, punch, duration);
    detail::TweenValues& values = m_values[static_cast<size_t>(tween.m_index)];
    const int swings =
        static_cast<int>(static_cast<float>(vibrato) * m_slots[static_cast<size_t>(tween.m_index)].duration);
    values.param = swings < 2 ? 2 : swings;
    values.amount = elasticity < 0.0f ? 0.0f : (elasticity > 1.0f ? 1.0f : elasticity);
    return tween;
}

Tween TweenSystem::RotateLocal(Transform& target, const glm::vec3& eulerDegrees, float duration) {
    const Entry e = Acquire(TweenKind::LocalRotation, &target, duration);
    Store(m_values[static_cast<size_t>(e.index)].to, EulerDegreesToQuat(eulerDegrees));
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::MoveAnchored(RectTransform& target, const glm::vec2& to, float duration) {
    const Entry e = Acquire(TweenKind::AnchoredPosition, &target, duration);
    Store(m_values[static_cast<size_t>(e.index)].to, glm::vec3(to, 0.0f));
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::MaterialFloat(Object& target, IMaterialPropertyTarget& block, int nameId, float to,
                                 float duration) {
    const Entry e = Acquire(TweenKind::MaterialFloat, &target, duration);
    m_slots[static_cast<size_t>(e.index)].link.raw = &block;
    detail::TweenValues& values = m_values[static_cast<size_t>(e.index)];
    values.param = nameId;
    values.to[0] = to;
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::MakeFloat(Object& target, FloatSetter setter, float from, float to, float duration) {
    const Entry e = Acquire(TweenKind::Float, &target, duration);
    Slot& slot = m_slots[static_cast<size_t>(e.index)];
    slot.link.setter = setter;
    slot.floatFrom = from;
    slot.floatTo = to;
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::MakeCounter(Object& target, ITextTarget& text, int64_t from, int64_t to, float duration) {
    const Entry e = Acquire(TweenKind::Counter, &target, duration);
    m_slots[static_cast<size_t>(e.index)].link.raw = &text;
    detail::TweenValues& values = m_values[static_cast<size_t>(e.index)];
    StoreInt64(values.from, from);
    StoreInt64(values.to, to);
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::MakeText(Object& target, ITextTarget& text, std::string_view value, float duration) {
    const Entry e = Acquire(TweenKind::Text, &target, duration);
    m_slots[static_cast<size_t>(e.index)].link.raw = &text;
    m_values[static_cast<size_t>(e.index)].param = -1;
    m_cold[static_cast<size_t>(e.index)].text.assign(value);
    return Tween(this, e.index, e.generation);
}

Sequence TweenSystem::MakeSequence() {
    const Entry e = Acquire(TweenKind::Sequence, nullptr, 0.0f);
    Slot& slot = m_slots[static_cast<size_t>(e.index)];
    slot.link.steps.first = slot.link.steps.cursor = -1;
    slot.flags |= kInOrder;
    return Sequence(this, e.index, e.generation);
}

// ---- building sequences --------------------------------------------------------------------

float TweenSystem::TotalDuration(int32_t index) const {
    const Slot& slot = m_slots[static_cast<size_t>(index)];
    return m_cold[static_cast<size_t>(index)].delay +
           slot.duration * static_cast<float>(slot.loops < 1 ? 1 : slot.loops);
}

void TweenSystem::GrowParents(int32_t sequence, float end) {
    for (int32_t s = sequence; s >= 0; s = m_cold[static_cast<size_t>(s)].parent) {
        Slot& owner = m_slots[static_cast<size_t>(s)];
        const float delay = m_cold[static_cast<size_t>(s)].delay;
        if (owner.duration >= end)
            break;
        owner.duration = end;
        // The parent sees this sequence from its start, delay included.
        end = owner.startInParent - delay + TotalDuration(s);
    }
}

void TweenSystem::AddStep(const Sequence& sequence, const Tween& step, float at, bool join) {
    Slot* parent = Find(sequence);
    Slot* child = Find(step);
    if (!parent || !child)
        return;
    PLUMBROOK_ASSERT(parent->kind == TweenKind::Sequence, "a step's parent is a sequence");
    bool cycle = sequence.m_index == step.m_index;
    for (int32_t up = m_cold[static_cast<size_t>(sequence.m_index)].parent; up >= 0 && !cycle;
         up = m_cold[static_cast<size_t>(up)].parent)
        cycle = up == step.m_index;
    const bool refused = cycle || (parent->flags & (kStarted | kFinished | kKilled)) ||
                         (child->flags & (kNested | kStarted | kFinished | kKilled));
    if (refused) {
        PLUMBROOK_ASSERT(false, "a step joins one sequence, before either has started");
        Log::Error("tween: a step was added to a sequence that had started, or the step was already in use; "
                   "it is ignored");
        return;
    }
    if (child->loops < 0)
        child->loops = 1;
    const size_t p = static_cast<size_t>(sequence.m_index);
    const size_t c = static_cast<size_t>(step.m_index);
    const float start = join ? m_cold[p].lastStart : (at >= 0.0f ? at : parent->duration);
    if (start < m_cold[p].lastStart)
        parent->flags = static_cast<uint16_t>(parent->flags & ~kInOrder);
    child->flags = static_cast<uint16_t>((child->flags | kNested) & ~kPaused);
    child->startInParent = start + m_cold[c].delay;
    child->elapsed = 0.0f;
    child->nextSibling = -1;
    m_cold[c].parent = sequence.m_index;
    if (m_cold[p].lastChild >= 0)
        m_slots[static_cast<size_t>(m_cold[p].lastChild)].nextSibling = step.m_index;
    else
        parent->link.steps.first = parent->link.steps.cursor = step.m_index;
    m_cold[p].lastChild = step.m_index;
    m_cold[p].lastStart = start;
    GrowParents(sequence.m_index, start + TotalDuration(step.m_index));
}

void TweenSystem::AddInterval(const Sequence& sequence, float seconds) {
    Slot* slot = Find(sequence);
    if (!slot || (slot->flags & (kStarted | kFinished | kKilled)))
        return;
    GrowParents(sequence.m_index, slot->duration + seconds);
}

void TweenSystem::AddCallback(const Sequence& sequence, float at, bool atEnd, Object& owner,
                              TweenCallback callback) {
    if (!Find(sequence))
        return;
    const Entry e = Acquire(TweenKind::Callback, nullptr, 0.0f);
    SetCallback(e.index, owner, callback);
    const Slot* parent = Find(sequence);
    AddStep(sequence, Tween(this, e.index, e.generation), atEnd ? parent->duration : at, false);
}

// ---- stepping ------------------------------------------------------------------------------

void TweenSystem::Update(float scaledDelta, float unscaledDelta) {
    StepLoop(scaledDelta, unscaledDelta);
    DispatchCallbacks(0);
    for (const Entry& e : m_finishedRoots)
        if (Valid(e.index, e.generation))
            Release(e.index);
    m_finishedRoots.clear();
    WakeEnded();
}

void TweenSystem::StepLoop(float scaledDelta, float unscaledDelta) {
    const ScopedChange<bool> stepping(m_stepping, true);
    CheckWatchedTargets();
    // Runs first: a tween that moves into a run array below is not stepped twice.
    StepFloatRuns(scaledDelta, unscaledDelta);
    StepSequenceRuns(scaledDelta, unscaledDelta);
    m_running.insert(m_running.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
    size_t kept = 0;
    const size_t running = m_running.size();
    for (size_t i = 0; i < running; ++i) {
        PrefetchRoot(i + kPrefetchAhead, i + kPrefetchAhead / 2, running);
        const Entry e = m_running[i];
        if (!Valid(e.index, e.generation))
            continue;
        Slot& slot = m_slots[static_cast<size_t>(e.index)];
        if (slot.flags & (kNested | kKilled | kPaused)) {
            if (slot.flags & kNested)
                continue;
            if (slot.flags & kKilled) {
                Release(e.index);
                continue;
            }
            m_running[kept++] = e;
            continue;
        }
        slot.elapsed += (slot.flags & kUnscaled) ? unscaledDelta : scaledDelta;
        const bool finished = Goto(e.index, slot.elapsed);
        if (slot.flags & kKilled) {
            Release(e.index);
            continue;
        }
        if (finished) {
            FinishRoot(e);
            continue;
        }
        if (!TryStartFastRun(e) && !TryStartSequenceRun(e))
            m_running[kept++] = e;
    }
    m_running.resize(kept);
}

// Roots are scattered over the pool and each leads to more scattered reads (a sequence to its
// current step, a step to its target's anchor): fetch the root `far` ahead, and what it leads to for
// the root `near` ahead, which should be in cache by then.
void TweenSystem::PrefetchRoot(size_t far, size_t near, size_t running) const {
    if (far < running)
        __builtin_prefetch(&m_slots[static_cast<size_t>(m_running[far].index)]);
    if (near >= running)
        return;
    const Slot& root = m_slots[static_cast<size_t>(m_running[near].index)];
    if (root.kind != TweenKind::Sequence) {
        __builtin_prefetch(root.target.identity());
        return;
    }
    if (root.link.steps.cursor >= 0) {
        const Slot* step = &m_slots[static_cast<size_t>(root.link.steps.cursor)];
        __builtin_prefetch(step);
        __builtin_prefetch(step + 1);
    }
}

void TweenSystem::FinishRoot(const Entry& tween) {
    m_slots[static_cast<size_t>(tween.index)].flags |= kFinished;
    m_finishedRoots.push_back(tween);
    QueueCallback(tween.index);
}

void TweenSystem::Park(const Tween& tween, RoutineWaker waker) {
    const Entry entry{tween.m_index, tween.m_generation};
    if (Ended(entry))
        waker.Wake();
    else
        m_waiters.push_back(Waiter{entry, waker});
}

bool TweenSystem::Ended(const Entry& tween) const {
    return !Valid(tween.index, tween.generation) ||
           (m_slots[static_cast<size_t>(tween.index)].flags & (kFinished | kKilled));
}

void TweenSystem::WakeEnded() {
    if (m_stepping || m_dispatchDepth > 0 || m_wakingNow || m_waiters.empty())
        return;
    const ScopedChange<bool> waking(m_wakingNow, true);
    // A woken routine may end more tweens (or wait again): go round until nobody is due.
    for (;;) {
        m_waking.clear();
        size_t kept = 0;
        for (const Waiter& waiter : m_waiters) {
            if (Ended(waiter.tween))
                m_waking.push_back(waiter.waker);
            else
                m_waiters[kept++] = waiter;
        }
        m_waiters.resize(kept);
        if (m_waking.empty())
            break;
        for (const RoutineWaker& waker : m_waking)
            waker.Wake();
    }
}

bool TweenSystem::Goto(int32_t index, float elapsed) {
    return m_slots[static_cast<size_t>(index)].kind == TweenKind::Sequence ? GotoSequence(index, elapsed)
                                                                           : GotoLeaf(index, elapsed);
}

bool TweenSystem::GotoLeaf(int32_t index, float elapsed) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    if (elapsed < 0.0f)
        return false;
    Object* target = slot.target.Get();
    if (!target && (slot.flags & kHasTarget)) {
        slot.flags |= kKilled;
        return false;
    }
    bool finished = false;
    float progress = 1.0f;
    if (slot.duration <= 0.0f) {
        finished = true;
    } else if (slot.loops == 1) {
        // The common case: one division, no loop arithmetic.
        finished = elapsed >= slot.duration;
        slot.completedLoops = finished ? 1 : 0;
        progress = finished ? 1.0f : elapsed / slot.duration;
    } else {
        const float loops = elapsed / slot.duration;
        if (slot.loops >= 0 && loops >= static_cast<float>(slot.loops)) {
            finished = true;
            slot.completedLoops = slot.loops;
        } else {
            const int loop = static_cast<int>(loops);
            slot.completedLoops = loop;
            progress = (elapsed - static_cast<float>(loop) * slot.duration) / slot.duration;
        }
    }
    try {
        if (slot.kind == TweenKind::Float) {
            // The common case, kept out of the switch.
            slot.flags |= kStarted;
            const float eased = detail::EvaluateEase(slot.ease, progress);
            slot.link.setter(*target, slot.floatFrom * (1.0f - eased) + slot.floatTo * eased);
            return finished;
        }
        if (!(slot.flags & kStarted)) {
            Capture(index, target);
            slot.flags |= kStarted;
        }
        Apply(index, target, progress);
    } catch (...) {
        SetterFailed(index, target);
        return false;
    }
    return finished;
}

void TweenSystem::SetterFailed(int32_t index, const Object* target) noexcept {
    if (target)
        detail::ReportHookFailure(*target, "TweenSetter");
    m_slots[static_cast<size_t>(index)].flags |= kKilled;
}

bool TweenSystem::GotoSequence(int32_t index, float elapsed) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    if (elapsed < 0.0f)
        return false;
    slot.flags |= kStarted;
    const float length = slot.duration;
    if (length <= 0.0f) {
        RunChildren(index, kToEnd);
        slot.completedLoops = slot.loops < 1 ? 1 : slot.loops;
        return true;
    }
    int target;
    if (std::isinf(elapsed) || (slot.loops >= 0 && elapsed >= length * static_cast<float>(slot.loops)))
        target = slot.loops < 0 ? slot.completedLoops + 1 : slot.loops;
    else
        target = static_cast<int>(elapsed / length);
    while (slot.completedLoops < target) {
        RunChildren(index, kToEnd);
        ++slot.completedLoops;
        if ((slot.loops >= 0 && slot.completedLoops >= slot.loops) || std::isinf(elapsed))
            return true;
        RewindChildren(index);
    }
    RunChildren(index, elapsed - static_cast<float>(slot.completedLoops) * length);
    return false;
}

void TweenSystem::RunChildren(int32_t sequence, float local) {
    Slot& owner = m_slots[static_cast<size_t>(sequence)];
    // Steps before the cursor are done for this loop.
    int32_t c = owner.link.steps.cursor;
    while (c >= 0 && (m_slots[static_cast<size_t>(c)].flags & (kFinished | kKilled)))
        c = m_slots[static_cast<size_t>(c)].nextSibling;
    owner.link.steps.cursor = c;
    const bool inOrder = (owner.flags & kInOrder) != 0;
    for (; c >= 0; c = m_slots[static_cast<size_t>(c)].nextSibling) {
        Slot& child = m_slots[static_cast<size_t>(c)];
        const float at = local - child.startInParent;
        if (at < 0.0f) {
            if (inOrder)
                break;
            continue;
        }
        if (child.flags & (kFinished | kKilled))
            continue;
        child.elapsed = at;
        if (Goto(c, at) && !(child.flags & kKilled)) {
            child.flags |= kFinished;
            QueueCallback(c);
        }
    }
}

// Back to the start for the next loop: later steps first, so where two steps drive the same
// value the earlier one's start wins.
void TweenSystem::RewindChildren(int32_t sequence) {
    Slot& owner = m_slots[static_cast<size_t>(sequence)];
    owner.link.steps.cursor = owner.link.steps.first;
    int32_t count = 0;
    for (int32_t c = owner.link.steps.first; c >= 0; c = m_slots[static_cast<size_t>(c)].nextSibling)
        ++count;
    for (int32_t n = count - 1; n >= 0; --n) {
        int32_t c = m_slots[static_cast<size_t>(sequence)].link.steps.first;
        for (int32_t k = 0; k < n; ++k)
            c = m_slots[static_cast<size_t>(c)].nextSibling;
        Slot& child = m_slots[static_cast<size_t>(c)];
        if (child.flags & kKilled)
            continue;
        if (child.kind == TweenKind::Sequence) {
            RewindChildren(c);
        } else if (child.flags & kStarted) {
            if (Object* target = child.target.Get()) {
                try {
                    Apply(c, target, 0.0f);
                } catch (...) {
                    SetterFailed(c, target);
                }
            }
        }
        child.flags = static_cast<uint16_t>(child.flags & ~kFinished);
        child.elapsed = 0.0f;
        child.completedLoops = 0;
    }
}

void TweenSystem::Capture(int32_t index, Object* target) {
    const Slot& slot = m_slots[static_cast<size_t>(index)];
    detail::TweenValues& values = m_values[static_cast<size_t>(index)];
    // Cast only for the kinds that drive a transform.
    const auto transform = [target] { return static_cast<Transform*>(target); };
    switch (slot.kind) {
    case TweenKind::Position:
    case TweenKind::Jump:
        Store(values.from, transform()->position());
        break;
    case TweenKind::LocalPosition:
        Store(values.from, transform()->localPosition());
        break;
    case TweenKind::PositionAxis:
        values.from[0] = transform()->position()[values.param];
        break;
    case TweenKind::Scale:
    case TweenKind::PunchScale:
        Store(values.from, transform()->localScale());
        break;
    case TweenKind::LocalRotation: {
        const glm::quat from = transform()->localRotation();
        glm::quat to = Quat(values.to);
        if (glm::dot(from, to) < 0.0f)
            to = -to; // the shorter way round
        Store(values.from, from);
        Store(values.to, to);
        break;
    }
    case TweenKind::AnchoredPosition:
        Store(values.from, glm::vec3(static_cast<RectTransform*>(target)->anchoredPosition(), 0.0f));
        break;
    case TweenKind::MaterialFloat:
        values.from[0] =
            static_cast<IMaterialPropertyTarget*>(slot.link.raw)->CurrentFloat(values.param, values.to[0]);
        break;
    case TweenKind::Float:
    case TweenKind::Counter:
    case TweenKind::Text:
    case TweenKind::Sequence:
    case TweenKind::Callback:
        break;
    }
}

void TweenSystem::Apply(int32_t index, Object* target, float progress) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    detail::TweenValues& values = m_values[static_cast<size_t>(index)];
    const float eased = detail::EvaluateEase(slot.ease, progress);
    // Cast only for the kinds that drive a transform.
    const auto transform = [target] { return static_cast<Transform*>(target); };
    switch (slot.kind) {
    case TweenKind::Float:
        if (target)
            slot.link.setter(*target, Lerp(slot.floatFrom, slot.floatTo, eased));
        break;
    case TweenKind::Position:
        transform()->SetPosition(glm::mix(Vec3(values.from), Vec3(values.to), eased));
        break;
    case TweenKind::LocalPosition:
        transform()->SetLocalPosition(glm::mix(Vec3(values.from), Vec3(values.to), eased));
        break;
    case TweenKind::PositionAxis: {
        glm::vec3 position = transform()->position();
        position[values.param] = Lerp(values.from[0], values.to[0], eased);
        transform()->SetPosition(position);
        break;
    }
    case TweenKind::Jump: {
        glm::vec3 position = glm::mix(Vec3(values.from), Vec3(values.to), eased);
        const float along = progress * static_cast<float>(values.param);
        const float within = progress >= 1.0f ? 0.0f : along - std::floor(along);
        position.y += values.amount * 4.0f * within * (1.0f - within);
        transform()->SetPosition(position);
        break;
    }
    case TweenKind::Scale:
        transform()->SetLocalScale(glm::mix(Vec3(values.from), Vec3(values.to), eased));
        break;
    case TweenKind::PunchScale:
        transform()->SetLocalScale(Vec3(values.from) +
                                   Vec3(values.to) * PunchWave(eased, values.param, values.amount));
        break;
    case TweenKind::LocalRotation:
        transform()->SetLocalRotation(glm::normalize(glm::slerp(Quat(values.from), Quat(values.to), eased)));
        break;
    case TweenKind::AnchoredPosition:
        static_cast<RectTransform*>(target)->SetAnchoredPosition(
            glm::vec2(glm::mix(Vec3(values.from), Vec3(values.to), eased)));
        break;
    case TweenKind::MaterialFloat:
        static_cast<IMaterialPropertyTarget*>(slot.link.raw)
            ->propertyBlock()
            .SetFloat(values.param, Lerp(values.from[0], values.to[0], eased));
        break;
    case TweenKind::Counter: {
        const int64_t from = LoadInt64(values.from);
        const int64_t to = LoadInt64(values.to);
        const auto value = static_cast<int64_t>(std::llround(
            static_cast<double>(from) + (static_cast<double>(to) - static_cast<double>(from)) * eased));
        int64_t shown;
        std::memcpy(&shown, values.from + 2, sizeof shown);
        if ((slot.flags & kCounterShown) && shown == value)
            break;
        std::memcpy(values.from + 2, &value, sizeof value);
        slot.flags |= kCounterShown;
        GroupedNumberBuffer buffer;
        static_cast<ITextTarget*>(slot.link.raw)->SetText(FormatGroupedNumber(value, buffer));
        break;
    }
    case TweenKind::Text: {
        const std::string& text = m_cold[static_cast<size_t>(index)].text;
        const auto shown = static_cast<int32_t>(
            std::floor(static_cast<float>(Utf8Length(text)) * (progress >= 1.0f ? 1.0f : eased)));
        if (shown == values.param)
            break;
        values.param = shown;
        static_cast<ITextTarget*>(slot.link.raw)
            ->SetText(std::string_view(text.data(), Utf8Prefix(text, static_cast<size_t>(shown))));
        break;
    }
    case TweenKind::Sequence:
    case TweenKind::Callback:
        break;
    }
}

void TweenSystem::SetCallback(int32_t index, Object& owner, TweenCallback callback) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    slot.flags = static_cast<uint16_t>(callback ? (slot.flags | kHasCallback) : (slot.flags & ~kHasCallback));
    TweenColdSlot& cold = m_cold[static_cast<size_t>(index)];
    cold.callbackOwner = Ref<Object>(&owner);
    cold.callback = callback;
}

void TweenSystem::QueueCallback(int32_t index) {
    const Slot& slot = m_slots[static_cast<size_t>(index)];
    if (slot.flags & kHasCallback)
        m_callbacks.push_back(Entry{index, slot.generation});
}

void TweenSystem::DispatchCallbacks(size_t from) {
    {
        const ScopedChange<int> depth(m_dispatchDepth, m_dispatchDepth + 1);
        RunCallbacks(from);
    }
    if (m_dispatchDepth == 0)
        m_callbacks.clear();
}

void TweenSystem::RunCallbacks(size_t from) {
    for (size_t i = from; i < m_callbacks.size(); ++i) {
        const Entry e = m_callbacks[i];
        m_callbacks[i].index = -1;
        if (!Valid(e.index, e.generation))
            continue;
        bool stopped = false;
        for (int32_t s = e.index; s >= 0 && !stopped; s = m_cold[static_cast<size_t>(s)].parent)
            stopped = (m_slots[static_cast<size_t>(s)].flags & kKilled) != 0;
        const TweenColdSlot& cold = m_cold[static_cast<size_t>(e.index)];
        const Object* owner = cold.callbackOwner.Get();
        if (stopped || !owner)
            continue;
        // A copy: the callback may release its own slot.
        const TweenCallback callback = cold.callback;
        RunHook(*owner, "TweenCallback", callback);
    }
}

// ---- kill, complete, release ---------------------------------------------------------------

void TweenSystem::KillSlot(int32_t index) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    if (slot.flags & kNested)
        LeaveDenseStep(index);
    if ((slot.flags & kNested) || m_stepping)
        slot.flags |= kKilled;
    else
        Release(index);
}

void TweenSystem::CompleteSlot(int32_t index) {
    PLUMBROOK_ASSERT(!m_stepping, "tweens cannot be completed from inside a float setter");
    if (m_slots[static_cast<size_t>(index)].flags & kSequenceRun)
        LeaveSequenceRun(index, false);
    Slot& slot = m_slots[static_cast<size_t>(index)];
    const uint32_t generation = slot.generation;
    if (slot.loops < 0)
        slot.loops = slot.completedLoops + 1;
    const size_t mark = m_callbacks.size();
    Goto(index, kToEnd);
    Slot& after = m_slots[static_cast<size_t>(index)];
    if (after.flags & kKilled) {
        Release(index);
        return;
    }
    after.flags |= kFinished;
    QueueCallback(index);
    DispatchCallbacks(mark);
    if (Valid(index, generation))
        Release(index);
}

bool TweenSystem::IsLive(const Slot& slot) {
    return (slot.flags & kAlive) && !(slot.flags & (kKilled | kFinished));
}

template <class Matches> int TweenSystem::KillMatching(Matches matches, bool complete) {
    int found = 0;
    const size_t count = m_slots.size();
    for (size_t i = 0; i < count; ++i) {
        // The match first: it may rule a slot out from an array beside the slots, without
        // loading the slot's line.
        if (!matches(i))
            continue;
        Slot& slot = m_slots[i];
        if (!IsLive(slot))
            continue;
        ++found;
        if (complete && !(slot.flags & kNested))
            CompleteSlot(static_cast<int32_t>(i));
        else
            KillSlot(static_cast<int32_t>(i));
    }
    WakeEnded();
    return found;
}

int TweenSystem::KillTweensOf(const Object& target, bool complete) {
    const Ref<Object> key(const_cast<Object*>(&target));
    return KillMatching([this, &key](size_t i) { return m_slots[i].target == key; }, complete);
}

int TweenSystem::CountTweensOf(const Object& target) const {
    const Ref<Object> key(const_cast<Object*>(&target));
    return static_cast<int>(std::count_if(m_slots.begin(), m_slots.end(), [&key](const Slot& slot) {
        return IsLive(slot) && slot.target == key;
    }));
}

uint32_t& TweenSystem::TransformCount(const Transform* transform) {
    return m_transformCounts[static_cast<size_t>(TransformHash(transform) >> 32) &
                             (m_transformCounts.size() - 1)];
}

void TweenSystem::ReserveTransformCounts(size_t slots) {
    constexpr size_t kTransformCountsPerSlot = 8;
    if (m_transformCounts.size() >= slots * kTransformCountsPerSlot)
        return;
    m_transformCounts.assign(std::bit_ceil(slots * kTransformCountsPerSlot), 0u);
    for (size_t i = 0; i < m_targetTransforms.size(); ++i)
        if (m_targetTransforms[i])
            ++TransformCount(m_targetTransforms[i]);
}

// Called for every pooled object given back, mostly with no tween under it while hundreds of
// others run, so the counts answer that case without a scan. When it scans, the subtree's few
// transforms are one bit each of a 64-bit mask, which rules out nearly every slot from the
// transform recorded when its tween was made; the rest are searched for among the subtree's, and
// only a match reads the target. The recorded pointer of a target since destroyed may equal a new
// transform of the subtree; the target's Ref tells them apart.
int TweenSystem::KillTweensUnder(const Transform& root) {
    if (m_liveCount == 0)
        return 0;
    m_underRoot.clear();
    m_underRoot.push_back(&root);
    for (size_t i = 0; i < m_underRoot.size(); ++i)
        for (const Transform* child : m_underRoot[i]->children())
            m_underRoot.push_back(child);
    if (std::none_of(m_underRoot.begin(), m_underRoot.end(),
                     [this](const Transform* transform) { return TransformCount(transform) != 0; }))
        return 0;
    std::sort(m_underRoot.begin(), m_underRoot.end(), std::less<>());
    uint64_t mask = 0;
    for (const Transform* transform : m_underRoot)
        mask |= TransformBit(transform);
    const auto under = [this, mask](size_t i) {
        const Transform* transform = m_targetTransforms[i];
        return (TransformBit(transform) & mask) &&
               std::binary_search(m_underRoot.begin(), m_underRoot.end(), transform, std::less<>()) &&
               m_slots[i].target;
    };
    return KillMatching(under, false);
}

void TweenSystem::Release(int32_t index) {
    if (m_slots[static_cast<size_t>(index)].kind == TweenKind::Sequence)
        for (int32_t c = m_slots[static_cast<size_t>(index)].link.steps.first; c >= 0;) {
            const int32_t next = m_slots[static_cast<size_t>(c)].nextSibling;
            Release(c);
            c = next;
        }
    Slot& slot = m_slots[static_cast<size_t>(index)];
    TweenColdSlot& cold = m_cold[static_cast<size_t>(index)];
    if (slot.flags & kFastRun)
        DropRun(static_cast<size_t>(cold.runIndex));
    if (slot.flags & kSequenceRun)
        m_sequenceCells[static_cast<size_t>(cold.runIndex)].header.slot = -1;
    cold.runIndex = -1;
    if (const Transform* transform = m_targetTransforms[static_cast<size_t>(index)]) {
        --TransformCount(transform);
        m_targetTransforms[static_cast<size_t>(index)] = nullptr;
    }
    slot.target = nullptr;
    slot.link = {};
    slot.flags = 0;
    ++slot.generation;
    cold.parent = cold.lastChild = -1;
    cold.lastStart = 0.0f;
    cold.delay = 0.0f;
    cold.callbackOwner = nullptr;
    cold.callback = TweenCallback();
    cold.text.clear();
    m_free.push_back(index);
    --m_liveCount;
}

} // namespace engine
