// The tween system: its pool, and the factories of float tweens, target tweens and sequences (the
// target kinds' own factories are beside each kind).

#include "engine/tween/TweenSystem.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/detail/TweenHelpers.h"

namespace engine {

using detail::TweenColdSlot;
using detail::TweenKind;
using namespace detail; // TweenFlag, helpers

namespace {

// Where a target sits in the hierarchy, looked up once when its tween is made.
const Transform* TargetTransform(const Object* target) {
    // A component is located through its owner's transform and a game object through its own. Any
    // other target gives null and is not counted.
    if (const auto* component = dynamic_cast<const Component*>(target))
        return &component->transform();
    const auto* object = dynamic_cast<const GameObject*>(target);
    return object ? &object->transform() : nullptr;
}

} // namespace

TweenSystem& Tweens(Scene& scene) {
    return scene.Service<TweenSystem>();
}

// Registers for the tween stage, so the scene must outlive this system: the destructor uses it
// again to unregister.
TweenSystem::TweenSystem(Scene& scene) : m_scene(scene), m_handles(this) {
    m_scene.AddSystem(FrameStage::Tween, *this);
}

TweenSystem::~TweenSystem() {
    m_scene.RemoveSystem(*this);
}

void TweenSystem::RunStage(FrameStage stage, Scene& scene) {
    // Both deltas are passed on because each tween picks its own through kUnscaled.
    if (stage == FrameStage::Tween)
        Update(scene.time().deltaTime, scene.time().unscaledDeltaTime);
}

// Gives the slot arrays and the step's lists the same room. A negative count is treated as zero,
// and a smaller count than before shrinks nothing.
void TweenSystem::Reserve(int tweens) {
    const size_t count = tweens > 0 ? static_cast<size_t>(tweens) : 0u;
    m_slots.reserve(count);
    m_targets.reserve(count);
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

// The index is checked before the slot is read. The generation tells a reused slot from the tween
// an old handle meant: a handle made at generation 2 fails once the slot is at 3.
bool TweenSystem::Valid(int32_t index, uint32_t generation) const {
    return index >= 0 && static_cast<size_t>(index) < m_slots.size() &&
           m_slots[static_cast<size_t>(index)].generation == generation &&
           (m_slots[static_cast<size_t>(index)].flags & kAlive);
}

// Returns null for a handle of another system or of a tween that is gone. The pointer holds only
// until the pool grows, so look it up again after Acquire.
TweenSystem::Slot* TweenSystem::Find(const Tween& handle) {
    return m_handles.Owns(handle.m_handle) && Valid(handle.index(), handle.m_handle.generation)
               ? &m_slots[static_cast<size_t>(handle.index())]
               : nullptr;
}

const TweenSystem::Slot* TweenSystem::Find(const Tween& handle) const {
    return m_handles.Owns(handle.m_handle) && Valid(handle.index(), handle.m_handle.generation)
               ? &m_slots[static_cast<size_t>(handle.index())]
               : nullptr;
}

// Takes a slot from the free list or grows the pool, resets it for a new tween and queues it for
// the next step. Callers fill in what belongs to the kind.
TweenSystem::Entry TweenSystem::Acquire(TweenKind kind, Object* target, float duration) {
    PLUMBROOK_ASSERT(!m_stepping, "tweens cannot be created from inside a float setter");
    int32_t index;
    if (!m_free.empty()) {
        // The most recently freed slot is reused first.
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<int32_t>(m_slots.size());
        // The four arrays grow together, because one index addresses the same tween in each of
        // them.
        m_slots.emplace_back();
        m_targets.emplace_back();
        m_cold.emplace_back();
        m_targetTransforms.emplace_back();
        // Every list the step touches holds at most one entry per slot; growing them with the
        // pool keeps the step itself from allocating.
        Reserve(static_cast<int>(m_slots.capacity()));
    }
    // A reused slot still holds its last tween's data, so its fields are set again here. The
    // generation is left alone and goes into the returned entry.
    Slot& slot = m_slots[static_cast<size_t>(index)];
    slot.target = Ref<Object>(target);
    slot.link = {};
    slot.elapsed = 0.0f;
    slot.duration = SafeSeconds(duration);
    // One loop is the default, which takes the short path in GotoLeaf.
    slot.loops = 1;
    slot.completedLoops = 0;
    slot.kind = kind;
    slot.ease = Ease::Unset;
    // kHasTarget records that there was a target, so GotoLeaf can tell a destroyed one from none
    // at all.
    slot.flags = static_cast<uint16_t>(kAlive | (target ? kHasTarget : 0));
    slot.nextSibling = -1;
    slot.startInParent = 0.0f;
    slot.floatFrom = slot.floatTo = 0.0f;
    m_targets[static_cast<size_t>(index)] = detail::TweenTargetSlot();
    if (const Transform* transform = TargetTransform(target)) {
        m_targetTransforms[static_cast<size_t>(index)] = transform;
        // Counted per transform, so several tweens on one object raise the same count.
        ++TransformCount(transform);
    }
    ++m_liveCount;
    const Entry entry{index, slot.generation};
    // Every kind enters here, steps included. StepLoop moves the entry to m_running and drops it
    // there if it has joined a sequence by then.
    m_pending.push_back(entry);
    return entry;
}

Tween TweenSystem::Make(const TweenTargetKind& kind, Object& target, void* link, const TweenValues& values,
                        float duration, std::string_view text) {
    const Entry e = Acquire(TweenKind::Target, &target, duration);
    detail::TweenTargetSlot& slot = m_targets[static_cast<size_t>(e.index)];
    slot.values = values;
    // Only the address is kept, so the kind must outlive every tween made with it.
    slot.kind = &kind;
    slot.link = link;
    m_cold[static_cast<size_t>(e.index)].text.assign(text);
    return Tween(m_handles.Make(static_cast<uint32_t>(e.index), e.generation));
}

// Both ends are given by the caller, so a float tween needs no Capture and no kind record:
// GotoLeaf blends the two values and calls the setter directly.
Tween TweenSystem::MakeFloat(Object& target, FloatSetter setter, float from, float to, float duration) {
    const Entry e = Acquire(TweenKind::Float, &target, duration);
    Slot& slot = m_slots[static_cast<size_t>(e.index)];
    slot.link.setter = setter;
    slot.floatFrom = from;
    slot.floatTo = to;
    return Tween(m_handles.Make(static_cast<uint32_t>(e.index), e.generation));
}

Sequence TweenSystem::MakeSequence() {
    // The duration starts at 0 and grows as steps and intervals are added.
    const Entry e = Acquire(TweenKind::Sequence, nullptr, 0.0f);
    Slot& slot = m_slots[static_cast<size_t>(e.index)];
    // -1 marks an empty step list, since 0 is a valid slot index.
    slot.link.steps.first = slot.link.steps.cursor = -1;
    // An empty sequence is in order, and AddStep clears the flag at the first step that starts
    // earlier than the one before it.
    slot.flags |= kInOrder;
    return Sequence(m_handles.Make(static_cast<uint32_t>(e.index), e.generation));
}

} // namespace engine
