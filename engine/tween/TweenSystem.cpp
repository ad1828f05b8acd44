// The tween system: its pool, and the factories that make each kind of tween.

#include "engine/tween/TweenSystem.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/tween/detail/TweenHelpers.h"
#include "engine/ui/RectTransform.h"

#include <glm/gtc/quaternion.hpp>

namespace engine {

using detail::TweenColdSlot;
using detail::TweenKind;
using namespace detail; // TweenFlag, helpers

namespace {

// Same convention as authored rotations: yaw about Y, then pitch about X, then roll about Z.
glm::quat EulerDegreesToQuat(const glm::vec3& euler) {
    const glm::quat yaw = glm::angleAxis(glm::radians(euler.y), glm::vec3(0, 1, 0));
    const glm::quat pitch = glm::angleAxis(glm::radians(euler.x), glm::vec3(1, 0, 0));
    const glm::quat roll = glm::angleAxis(glm::radians(euler.z), glm::vec3(0, 0, 1));
    return glm::normalize(yaw * pitch * roll);
}

// Where a target sits in the hierarchy, looked up once when its tween is made.
const Transform* TargetTransform(const Object* target) {
    if (const auto* component = dynamic_cast<const Component*>(target))
        return &component->transform();
    const auto* object = dynamic_cast<const GameObject*>(target);
    return object ? &object->transform() : nullptr;
}

} // namespace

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

} // namespace engine
