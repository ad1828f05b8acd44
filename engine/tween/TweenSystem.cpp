#include "engine/tween/TweenSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/MaterialPropertyBlock.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <limits>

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

// This form lands exactly on b at t = 1.
float Lerp(float a, float b, float t) {
    return a * (1.0f - t) + b * t;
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
    if (TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr)
        slot->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    if (slot && !(slot->flags & kNested))
        slot->delay = SafeSeconds(seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    if (slot && !(slot->flags & kNested))
        slot->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr)
        slot->flags =
            static_cast<uint16_t>(unscaled ? (slot->flags | kUnscaled) : (slot->flags & ~kUnscaled));
    return *this;
}

Tween& Tween::OnComplete(Object& owner, TweenCallback callback) {
    if (m_system && m_system->Find(*this)) {
        TweenColdSlot& cold = m_system->m_cold[static_cast<size_t>(m_index)];
        cold.callbackOwner = Ref<Object>(&owner);
        cold.callback = callback;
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
    if (slot && !(slot->flags & kNested))
        slot->flags = static_cast<uint16_t>(slot->flags | kPaused);
    return *this;
}

void Tween::Kill() {
    if (m_system && m_system->Find(*this))
        m_system->KillSlot(m_index);
}

void Tween::Complete() {
    const TweenSystem::Slot* slot = m_system ? m_system->Find(*this) : nullptr;
    if (slot && !(slot->flags & (kNested | kFinished | kKilled)))
        m_system->CompleteSlot(m_index);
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
    m_cold.reserve(count);
    m_free.reserve(count);
    m_running.reserve(count);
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

TweenSystem::Entry TweenSystem::Acquire(TweenKind kind, Object* target, void* raw, float duration) {
    assert(!m_stepping && "tweens cannot be created from inside a float setter");
    int32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<int32_t>(m_slots.size());
        m_slots.emplace_back();
        m_cold.emplace_back();
        // Every list the step touches holds at most one entry per slot; growing them with the
        // pool keeps the step itself from allocating.
        Reserve(static_cast<int>(m_slots.capacity()));
    }
    Slot& slot = m_slots[static_cast<size_t>(index)];
    slot.target = Ref<Object>(target);
    slot.raw = raw;
    slot.setter = nullptr;
    slot.elapsed = 0.0f;
    slot.duration = SafeSeconds(duration);
    slot.delay = 0.0f;
    slot.loops = 1;
    slot.completedLoops = 0;
    slot.kind = kind;
    slot.ease = Ease::Unset;
    slot.flags = static_cast<uint16_t>(kAlive | (target ? kHasTarget : 0));
    slot.param = 0;
    slot.amount = 0.0f;
    slot.startInParent = 0.0f;
    ++m_liveCount;
    const Entry entry{index, slot.generation};
    m_pending.push_back(entry);
    return entry;
}

Tween TweenSystem::MakeTransformTween(TweenKind kind, Transform& target, const glm::vec3& to,
                                      float duration) {
    const Entry e = Acquire(kind, &target, &target, duration);
    Store(m_slots[static_cast<size_t>(e.index)].to, to);
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::Move(Transform& target, const glm::vec3& to, float duration) {
    return MakeTransformTween(TweenKind::Position, target, to, duration);
}

Tween TweenSystem::MoveLocal(Transform& target, const glm::vec3& to, float duration) {
    return MakeTransformTween(TweenKind::LocalPosition, target, to, duration);
}

Tween TweenSystem::MoveAxis(Transform& target, int axis, float to, float duration) {
    assert(axis >= 0 && axis <= 2 && "axis is 0 (x), 1 (y) or 2 (z)");
    const Entry e = Acquire(TweenKind::PositionAxis, &target, &target, duration);
    Slot& slot = m_slots[static_cast<size_t>(e.index)];
    slot.param = axis < 0 ? 0 : (axis > 2 ? 2 : axis);
    slot.to[0] = to;
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::Jump(Transform& target, const glm::vec3& to, float power, int jumps, float duration) {
    Tween tween = MakeTransformTween(TweenKind::Jump, target, to, duration);
    Slot& slot = m_slots[static_cast<size_t>(tween.m_index)];
    slot.amount = power;
    slot.param = jumps < 1 ? 1 : jumps;
    return tween;
}

Tween TweenSystem::Scale(Transform& target, const glm::vec3& to, float duration) {
    return MakeTransformTween(TweenKind::Scale, target, to, duration);
}

Tween TweenSystem::PunchScale(Transform& target, const glm::vec3& punch, float duration, int vibrato,
                              float elasticity) {
    Tween tween = MakeTransformTween(TweenKind::PunchScale, target, punch, duration);
    Slot& slot = m_slots[static_cast<size_t>(tween.m_index)];
    const int swings = static_cast<int>(static_cast<float>(vibrato) * slot.duration);
    slot.param = swings < 2 ? 2 : swings;
    slot.amount = elasticity < 0.0f ? 0.0f : (elasticity > 1.0f ? 1.0f : elasticity);
    return tween;
}

Tween TweenSystem::RotateLocal(Transform& target, const glm::vec3& eulerDegrees, float duration) {
    const Entry e = Acquire(TweenKind::LocalRotation, &target, &target, duration);
    Store(m_slots[static_cast<size_t>(e.index)].to, EulerDegreesToQuat(eulerDegrees));
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::MaterialFloat(Object& target, IMaterialPropertyTarget& block, int nameId, float to,
                                 float duration) {
    const Entry e = Acquire(TweenKind::MaterialFloat, &target, &block, duration);
    Slot& slot = m_slots[static_cast<size_t>(e.index)];
    slot.param = nameId;
    slot.to[0] = to;
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::MakeFloat(Object& target, FloatSetter setter, float from, float to, float duration) {
    const Entry e = Acquire(TweenKind::Float, &target, &target, duration);
    Slot& slot = m_slots[static_cast<size_t>(e.index)];
    slot.setter = setter;
    slot.from[0] = from;
    slot.to[0] = to;
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::MakeCounter(Object& target, ITextTarget& text, int64_t from, int64_t to, float duration) {
    const Entry e = Acquire(TweenKind::Counter, &target, &text, duration);
    Slot& slot = m_slots[static_cast<size_t>(e.index)];
    StoreInt64(slot.from, from);
    StoreInt64(slot.to, to);
    return Tween(this, e.index, e.generation);
}

Tween TweenSystem::MakeText(Object& target, ITextTarget& text, std::string_view value, float duration) {
    const Entry e = Acquire(TweenKind::Text, &target, &text, duration);
    m_slots[static_cast<size_t>(e.index)].param = -1;
    m_cold[static_cast<size_t>(e.index)].text.assign(value);
    return Tween(this, e.index, e.generation);
}

Sequence TweenSystem::MakeSequence() {
    const Entry e = Acquire(TweenKind::Sequence, nullptr, nullptr, 0.0f);
    return Sequence(this, e.index, e.generation);
}

// ---- building sequences --------------------------------------------------------------------

float TweenSystem::TotalDuration(const Slot& slot) const {
    return slot.delay + slot.duration * static_cast<float>(slot.loops < 1 ? 1 : slot.loops);
}

void TweenSystem::AddStep(const Sequence& sequence, const Tween& step, float at, bool join) {
    Slot* parent = Find(sequence);
    Slot* child = Find(step);
    if (!parent || !child)
        return;
    assert(parent->kind == TweenKind::Sequence);
    bool cycle = sequence.m_index == step.m_index;
    for (int32_t up = m_cold[static_cast<size_t>(sequence.m_index)].parent; up >= 0 && !cycle;
         up = m_cold[static_cast<size_t>(up)].parent)
        cycle = up == step.m_index;
    const bool refused = cycle || (parent->flags & (kStarted | kFinished | kKilled)) ||
                         (child->flags & (kNested | kStarted | kFinished | kKilled));
    if (refused) {
        assert(false && "a step joins one sequence, before either has started");
        Log::Error("tween: a step was added to a sequence that had started, or the step was already in use; "
                   "it is ignored");
        return;
    }
    if (child->loops < 0)
        child->loops = 1;
    const size_t p = static_cast<size_t>(sequence.m_index);
    const size_t c = static_cast<size_t>(step.m_index);
    const float start = join ? m_cold[p].lastStart : (at >= 0.0f ? at : parent->duration);
    child->flags = static_cast<uint16_t>((child->flags | kNested) & ~kPaused);
    child->startInParent = start;
    m_cold[c].parent = sequence.m_index;
    m_cold[c].nextSibling = -1;
    if (m_cold[p].lastChild >= 0)
        m_cold[static_cast<size_t>(m_cold[p].lastChild)].nextSibling = step.m_index;
    else
        m_cold[p].firstChild = step.m_index;
    m_cold[p].lastChild = step.m_index;
    m_cold[p].lastStart = start;
    // A sequence nested before it was filled grows its parents with it.
    float end = start + TotalDuration(*child);
    for (int32_t s = sequence.m_index; s >= 0; s = m_cold[static_cast<size_t>(s)].parent) {
        Slot& owner = m_slots[static_cast<size_t>(s)];
        if (owner.duration >= end)
            break;
        owner.duration = end;
        end = owner.startInParent + TotalDuration(owner);
    }
}

void TweenSystem::AddInterval(const Sequence& sequence, float seconds) {
    Slot* slot = Find(sequence);
    if (!slot || (slot->flags & (kStarted | kFinished | kKilled)))
        return;
    float end = slot->duration + seconds;
    for (int32_t s = sequence.m_index; s >= 0; s = m_cold[static_cast<size_t>(s)].parent) {
        Slot& owner = m_slots[static_cast<size_t>(s)];
        if (owner.duration >= end)
            break;
        owner.duration = end;
        end = owner.startInParent + TotalDuration(owner);
    }
}

void TweenSystem::AddCallback(const Sequence& sequence, float at, bool atEnd, Object& owner,
                              TweenCallback callback) {
    if (!Find(sequence))
        return;
    const Entry e = Acquire(TweenKind::Callback, nullptr, nullptr, 0.0f);
    TweenColdSlot& cold = m_cold[static_cast<size_t>(e.index)];
    cold.callbackOwner = Ref<Object>(&owner);
    cold.callback = callback;
    const Slot* parent = Find(sequence);
    AddStep(sequence, Tween(this, e.index, e.generation), atEnd ? parent->duration : at, false);
}

// ---- stepping ------------------------------------------------------------------------------

void TweenSystem::Update(float scaledDelta, float unscaledDelta) {
    m_stepping = true;
    m_running.insert(m_running.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
    size_t kept = 0;
    for (size_t i = 0; i < m_running.size(); ++i) {
        const Entry e = m_running[i];
        if (!Valid(e.index, e.generation))
            continue;
        Slot& slot = m_slots[static_cast<size_t>(e.index)];
        if (slot.flags & kNested)
            continue;
        if (slot.flags & kKilled) {
            Release(e.index);
            continue;
        }
        if (slot.flags & kPaused) {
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
            slot.flags |= kFinished;
            m_finishedRoots.push_back(e);
            QueueCallback(e.index);
            continue;
        }
        m_running[kept++] = e;
    }
    m_running.resize(kept);
    m_stepping = false;

    DispatchCallbacks(0);
    for (const Entry& e : m_finishedRoots)
        if (Valid(e.index, e.generation))
            Release(e.index);
    m_finishedRoots.clear();
}

bool TweenSystem::Goto(int32_t index, float elapsed) {
    return m_slots[static_cast<size_t>(index)].kind == TweenKind::Sequence ? GotoSequence(index, elapsed)
                                                                           : GotoLeaf(index, elapsed);
}

bool TweenSystem::GotoLeaf(int32_t index, float elapsed) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    if (elapsed < slot.delay)
        return false;
    const float within = elapsed - slot.delay;
    bool finished = false;
    float progress = 1.0f;
    if (slot.duration <= 0.0f) {
        finished = true;
    } else {
        const float loops = within / slot.duration;
        if (slot.loops >= 0 && loops >= static_cast<float>(slot.loops)) {
            finished = true;
            slot.completedLoops = slot.loops;
        } else {
            const int loop = static_cast<int>(loops);
            slot.completedLoops = loop;
            progress = (within - static_cast<float>(loop) * slot.duration) / slot.duration;
        }
    }
    if ((slot.flags & kHasTarget) && !slot.target) {
        slot.flags |= kKilled;
        return false;
    }
    if (!(slot.flags & kStarted)) {
        Capture(slot);
        slot.flags |= kStarted;
    }
    Apply(slot, progress);
    return finished;
}

bool TweenSystem::GotoSequence(int32_t index, float elapsed) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    if (elapsed < slot.delay)
        return false;
    if ((slot.flags & kHasTarget) && !slot.target) {
        slot.flags |= kKilled;
        return false;
    }
    slot.flags |= kStarted;
    const float within = elapsed - slot.delay;
    const float length = slot.duration;
    if (length <= 0.0f) {
        RunChildren(index, kToEnd);
        slot.completedLoops = slot.loops < 1 ? 1 : slot.loops;
        return true;
    }
    int target;
    if (std::isinf(within) || (slot.loops >= 0 && within >= length * static_cast<float>(slot.loops)))
        target = slot.loops < 0 ? slot.completedLoops + 1 : slot.loops;
    else
        target = static_cast<int>(within / length);
    while (slot.completedLoops < target) {
        RunChildren(index, kToEnd);
        ++slot.completedLoops;
        if ((slot.loops >= 0 && slot.completedLoops >= slot.loops) || std::isinf(within))
            return true;
        RewindChildren(index);
    }
    RunChildren(index, within - static_cast<float>(slot.completedLoops) * length);
    return false;
}

void TweenSystem::RunChildren(int32_t sequence, float local) {
    for (int32_t c = m_cold[static_cast<size_t>(sequence)].firstChild; c >= 0;
         c = m_cold[static_cast<size_t>(c)].nextSibling) {
        Slot& child = m_slots[static_cast<size_t>(c)];
        if (child.flags & (kFinished | kKilled))
            continue;
        const float at = local - child.startInParent;
        if (at < 0.0f)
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
    int32_t count = 0;
    for (int32_t c = m_cold[static_cast<size_t>(sequence)].firstChild; c >= 0;
         c = m_cold[static_cast<size_t>(c)].nextSibling)
        ++count;
    for (int32_t n = count - 1; n >= 0; --n) {
        int32_t c = m_cold[static_cast<size_t>(sequence)].firstChild;
        for (int32_t k = 0; k < n; ++k)
            c = m_cold[static_cast<size_t>(c)].nextSibling;
        Slot& child = m_slots[static_cast<size_t>(c)];
        if (child.flags & kKilled)
            continue;
        if (child.kind == TweenKind::Sequence)
            RewindChildren(c);
        else if ((child.flags & kStarted) && (!(child.flags & kHasTarget) || child.target))
            Apply(child, 0.0f);
        child.flags = static_cast<uint16_t>(child.flags & ~kFinished);
        child.elapsed = 0.0f;
        child.completedLoops = 0;
    }
}

void TweenSystem::Capture(Slot& slot) {
    switch (slot.kind) {
    case TweenKind::Position:
    case TweenKind::Jump:
        Store(slot.from, static_cast<Transform*>(slot.raw)->position());
        break;
    case TweenKind::LocalPosition:
        Store(slot.from, static_cast<Transform*>(slot.raw)->localPosition());
        break;
    case TweenKind::PositionAxis:
        slot.from[0] = static_cast<Transform*>(slot.raw)->position()[slot.param];
        break;
    case TweenKind::Scale:
    case TweenKind::PunchScale:
        Store(slot.from, static_cast<Transform*>(slot.raw)->localScale());
        break;
    case TweenKind::LocalRotation: {
        const glm::quat from = static_cast<Transform*>(slot.raw)->localRotation();
        glm::quat to = Quat(slot.to);
        if (glm::dot(from, to) < 0.0f)
            to = -to; // the shorter way round
        Store(slot.from, from);
        Store(slot.to, to);
        break;
    }
    case TweenKind::MaterialFloat:
        slot.from[0] =
            static_cast<IMaterialPropertyTarget*>(slot.raw)->propertyBlock().GetFloat(slot.param, slot.to[0]);
        break;
    case TweenKind::Float:
    case TweenKind::Counter:
    case TweenKind::Text:
    case TweenKind::Sequence:
    case TweenKind::Callback:
        break;
    }
}

bool TweenSystem::Apply(Slot& slot, float progress) {
    const float eased = EaseValue(slot.ease, progress);
    switch (slot.kind) {
    case TweenKind::Float:
        slot.setter(*static_cast<Object*>(slot.raw), Lerp(slot.from[0], slot.to[0], eased));
        break;
    case TweenKind::Position:
        static_cast<Transform*>(slot.raw)->SetPosition(glm::mix(Vec3(slot.from), Vec3(slot.to), eased));
        break;
    case TweenKind::LocalPosition:
        static_cast<Transform*>(slot.raw)->SetLocalPosition(glm::mix(Vec3(slot.from), Vec3(slot.to), eased));
        break;
    case TweenKind::PositionAxis: {
        auto* transform = static_cast<Transform*>(slot.raw);
        glm::vec3 position = transform->position();
        position[slot.param] = Lerp(slot.from[0], slot.to[0], eased);
        transform->SetPosition(position);
        break;
    }
    case TweenKind::Jump: {
        glm::vec3 position = glm::mix(Vec3(slot.from), Vec3(slot.to), eased);
        const float along = progress * static_cast<float>(slot.param);
        const float within = progress >= 1.0f ? 0.0f : along - std::floor(along);
        position.y += slot.amount * 4.0f * within * (1.0f - within);
        static_cast<Transform*>(slot.raw)->SetPosition(position);
        break;
    }
    case TweenKind::Scale:
        static_cast<Transform*>(slot.raw)->SetLocalScale(glm::mix(Vec3(slot.from), Vec3(slot.to), eased));
        break;
    case TweenKind::PunchScale:
        static_cast<Transform*>(slot.raw)->SetLocalScale(
            Vec3(slot.from) + Vec3(slot.to) * PunchWave(eased, slot.param, slot.amount));
        break;
    case TweenKind::LocalRotation:
        static_cast<Transform*>(slot.raw)->SetLocalRotation(
            glm::normalize(glm::slerp(Quat(slot.from), Quat(slot.to), eased)));
        break;
    case TweenKind::MaterialFloat:
        static_cast<IMaterialPropertyTarget*>(slot.raw)->propertyBlock().SetFloat(
            slot.param, Lerp(slot.from[0], slot.to[0], eased));
        break;
    case TweenKind::Counter: {
        const int64_t from = LoadInt64(slot.from);
        const int64_t to = LoadInt64(slot.to);
        const auto value = static_cast<int64_t>(std::llround(
            static_cast<double>(from) + (static_cast<double>(to) - static_cast<double>(from)) * eased));
        int64_t shown;
        std::memcpy(&shown, slot.from + 2, sizeof shown);
        if ((slot.flags & kIntegerStep) && shown == value)
            break;
        std::memcpy(slot.from + 2, &value, sizeof value);
        slot.flags |= kIntegerStep;
        GroupedNumberBuffer buffer;
        static_cast<ITextTarget*>(slot.raw)->SetText(FormatGroupedNumber(value, buffer));
        break;
    }
    case TweenKind::Text: {
        const std::string& text = m_cold[static_cast<size_t>(&slot - m_slots.data())].text;
        const auto shown = static_cast<int32_t>(
            std::floor(static_cast<float>(Utf8Length(text)) * (progress >= 1.0f ? 1.0f : eased)));
        if (shown == slot.param)
            break;
        slot.param = shown;
        static_cast<ITextTarget*>(slot.raw)->SetText(
            std::string_view(text.data(), Utf8Prefix(text, static_cast<size_t>(shown))));
        break;
    }
    case TweenKind::Sequence:
    case TweenKind::Callback:
        break;
    }
    return true;
}

void TweenSystem::QueueCallback(int32_t index) {
    if (m_cold[static_cast<size_t>(index)].callback)
        m_callbacks.push_back(Entry{index, m_slots[static_cast<size_t>(index)].generation});
}

void TweenSystem::DispatchCallbacks(size_t from) {
    ++m_dispatchDepth;
    for (size_t i = from; i < m_callbacks.size(); ++i) {
        const Entry e = m_callbacks[i];
        m_callbacks[i].index = -1;
        if (!Valid(e.index, e.generation))
            continue;
        bool stopped = false;
        for (int32_t s = e.index; s >= 0 && !stopped; s = m_cold[static_cast<size_t>(s)].parent)
            stopped = (m_slots[static_cast<size_t>(s)].flags & kKilled) != 0;
        const TweenColdSlot& cold = m_cold[static_cast<size_t>(e.index)];
        if (stopped || !cold.callbackOwner)
            continue;
        // A copy: the callback may release its own slot.
        const TweenCallback callback = cold.callback;
        callback();
    }
    if (--m_dispatchDepth == 0)
        m_callbacks.clear();
}

// ---- kill, complete, release ---------------------------------------------------------------

void TweenSystem::KillSlot(int32_t index) {
    Slot& slot = m_slots[static_cast<size_t>(index)];
    if ((slot.flags & kNested) || m_stepping)
        slot.flags |= kKilled;
    else
        Release(index);
}

void TweenSystem::CompleteSlot(int32_t index) {
    assert(!m_stepping && "tweens cannot be completed from inside a float setter");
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

int TweenSystem::KillTweensOf(const Object& target, bool complete) {
    const Ref<Object> key(const_cast<Object*>(&target));
    int found = 0;
    const size_t count = m_slots.size();
    for (size_t i = 0; i < count; ++i) {
        Slot& slot = m_slots[i];
        if (!(slot.flags & kAlive) || (slot.flags & (kKilled | kFinished)) || !(slot.target == key))
            continue;
        ++found;
        if (complete && !(slot.flags & kNested))
            CompleteSlot(static_cast<int32_t>(i));
        else
            KillSlot(static_cast<int32_t>(i));
    }
    return found;
}

void TweenSystem::KillAll() {
    for (size_t i = 0; i < m_slots.size(); ++i)
        if ((m_slots[i].flags & kAlive) && !(m_slots[i].flags & kNested))
            KillSlot(static_cast<int32_t>(i));
}

void TweenSystem::Release(int32_t index) {
    for (int32_t c = m_cold[static_cast<size_t>(index)].firstChild; c >= 0;) {
        const int32_t next = m_cold[static_cast<size_t>(c)].nextSibling;
        Release(c);
        c = next;
    }
    Slot& slot = m_slots[static_cast<size_t>(index)];
    slot.target = nullptr;
    slot.raw = nullptr;
    slot.flags = 0;
    ++slot.generation;
    TweenColdSlot& cold = m_cold[static_cast<size_t>(index)];
    cold.parent = cold.firstChild = cold.lastChild = cold.nextSibling = -1;
    cold.lastStart = 0.0f;
    cold.callbackOwner = nullptr;
    cold.callback = TweenCallback();
    cold.text.clear();
    m_free.push_back(index);
    --m_liveCount;
}

} // namespace engine
