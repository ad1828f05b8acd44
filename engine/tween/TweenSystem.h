#pragma once
// The tweens of one scene: made by the factory functions below, stepped once per frame at
// FrameStage::Tween. See Tween.h for the contract.

#include "engine/core/FrameSystem.h"
#include "engine/core/Scene.h"
#include "engine/routines/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/detail/TweenSlot.h"

#include <vector>

namespace engine {

class TweenSystem final : public FrameSystem {
public:
    explicit TweenSystem(Scene& scene);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // World position; local position; one world axis (0 x, 1 y, 2 z) of the position.
    Tween Move(Transform& target, const glm::vec3& to, float duration);
    Tween MoveLocal(Transform& target, const glm::vec3& to, float duration);
    Tween MoveAxis(Transform& target, int axis, float to, float duration);
    // Jumps to a world position: the straight line is eased, and on each of `jumps` equal parts an
    // arc rises `power` above it (linear in time, so the arcs stay symmetric).
    Tween Jump(Transform& target, const glm::vec3& to, float power, int jumps, float duration);
    Tween Scale(Transform& target, const glm::vec3& to, float duration);
    // Oscillates the local scale around its start and ends exactly there: `vibrato` swings per
    // second (at least two in all), elasticity 0..1 scales the swings back past the start.
    Tween PunchScale(Transform& target, const glm::vec3& punch, float duration, int vibrato = 10,
                     float elasticity = 1.0f);
    // Local rotation to Euler angles in degrees, turning the shorter way.
    Tween RotateLocal(Transform& target, const glm::vec3& eulerDegrees, float duration);
    // A named material float of the target (a renderer: of its property block); the start is the value
    // shown (IMaterialPropertyTarget::CurrentFloat), or `to` when there is none. T is an Object that
    // implements IMaterialPropertyTarget.
    template <class T> Tween MaterialFloat(T& target, int nameId, float to, float duration) {
        static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<IMaterialPropertyTarget, T>);
        return MaterialFloat(target, static_cast<IMaterialPropertyTarget&>(target), nameId, to, duration);
    }
    // The same, for a target known only as an Object and its material interface (one object).
    Tween MaterialFloat(Object& target, IMaterialPropertyTarget& block, int nameId, float to, float duration);
    // Any float setter of a live Object: Float<&Image::SetFillAmount>(image, from, to, d).
    template <auto Setter, class T> Tween Float(T& target, float from, float to, float duration) {
        static_assert(std::is_base_of_v<Object, T>);
        return MakeFloat(target, &CallFloatSetter<Setter, T>, from, to, duration);
    }
    // Whole numbers from `from` to `to` written with group separators ("1,234,567"), rewritten only
    // when the number changes. T is an Object that implements ITextTarget.
    template <class T> Tween Counter(T& target, int64_t from, int64_t to, float duration) {
        static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<ITextTarget, T>);
        return MakeCounter(target, static_cast<ITextTarget&>(target), from, to, duration);
    }
    // Types `text` in, character by character (UTF-8 aware).
    template <class T> Tween Text(T& target, std::string_view text, float duration) {
        static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<ITextTarget, T>);
        return MakeText(target, static_cast<ITextTarget&>(target), text, duration);
    }

    Sequence MakeSequence();

    // A tween of a target kind (TweenTargetKind.h): `kind` outlives every tween of it (one static
    // object per kind), `link` and `text` are handed back to it at each call, and `values` are the
    // tween's numbers as the kind reads them. What the factories of every kind but floats call.
    Tween Make(const TweenTargetKind& kind, Object& target, void* link, const TweenValues& values,
               float duration, std::string_view text = {});

    // Kills (or completes) every top-level tween whose target is `target`, and stops the steps of
    // running sequences that drive it. Returns how many were found.
    int KillTweensOf(const Object& target, bool complete = false);
    // Kills every tween, sequence steps included, whose target is the object of `root` or of one of
    // its descendants, or one of their components. Returns how many were found.
    int KillTweensUnder(const Transform& root);
    // How many live tweens (sequence steps included) have `target` as their target.
    int CountTweensOf(const Object& target) const;

    // Wakes the routine once the tween has ended (see TweenAwait.h); at once when it already has.
    void Park(const Tween& tween, RoutineWaker waker);

    // Live tweens, sequence steps included.
    int activeCount() const { return m_liveCount; }
    // Grows the pool ahead of play, so the first tweens do not allocate.
    void Reserve(int tweens);

    // Steps every running tween; what the tween stage runs with the scene's deltas.
    void Update(float scaledDelta, float unscaledDelta);
    void RunStage(FrameStage stage, Scene& scene) override;

private:
    friend class Tween;
    friend class Sequence;
    using Slot = detail::TweenSlot;

    struct Entry {
        int32_t index;
        uint32_t generation;
    };
    struct Waiter {
        Entry tween;
        RoutineWaker waker;
    };

    bool Valid(int32_t index, uint32_t generation) const;
    Slot* Find(const Tween& handle);
    const Slot* Find(const Tween& handle) const;
    Entry Acquire(detail::TweenKind kind, Object* target, float duration);
    Tween MakeFloat(Object& target, FloatSetter setter, float from, float to, float duration);
    Tween MakeCounter(Object& target, ITextTarget& text, int64_t from, int64_t to, float duration);
    Tween MakeText(Object& target, ITextTarget& text, std::string_view value, float duration);

    // Sequence building.
    void AddStep(const Sequence& sequence, const Tween& step, float at, bool join);
    void AddInterval(const Sequence& sequence, float seconds);
    void AddCallback(const Sequence& sequence, float at, bool atEnd, Object& owner, TweenCallback callback);
    // Delay and every loop: the time the tween takes in a sequence.
    float TotalDuration(int32_t index) const;
    // Lengthens the sequence (and the sequences around it) to reach `end`.
    void GrowParents(int32_t sequence, float end);

    // Stepping: the loop over every running tween, under the stepping flag; the callbacks it queued
    // run after it.
    void StepLoop(float scaledDelta, float unscaledDelta);
    void PrefetchRoot(size_t far, size_t near, size_t running) const;
    void StepFloatRuns(float scaledDelta, float unscaledDelta);
    // Moves a running top-level float tween into the run array when it can be stepped there.
    bool TryStartFastRun(const Entry& tween);
    // Back from the run array to the general step (before a change the run loop does not model).
    void LeaveFastRun(int32_t index);
    void DropRun(size_t run);
    // Drops the runs in [from, to) whose target was destroyed.
    void ForgetDeadRuns(size_t from, size_t to);
    // After a watched object was destroyed: every run whose target may be gone.
    void CheckWatchedTargets();
    void StepSequenceRuns(float scaledDelta, float unscaledDelta);
    // Tells the slots of the steps in `changed` that they started or finished in the run.
    void SyncSequenceSteps(const detail::SequenceRunCell* cells, uint8_t changed);
    // Moves a running top-level sequence of float steps into the sequence run array when it can be
    // stepped there.
    bool TryStartSequenceRun(const Entry& tween);
    // Back to the general step; `requeue` lets it step in the coming (or current) update.
    void LeaveSequenceRun(int32_t index, bool requeue);
    // Sends the sequences from cell `from` on whose steps lost a target back to the general step.
    void ForgetDeadSequenceRuns(size_t from);
    // Before a handle changes a tween: back to the general step, itself or the sequence run that
    // drives it.
    void LeaveDenseStep(int32_t index);
    // The k-th step of a sequence.
    int32_t StepOf(int32_t sequence, int k) const;
    void FinishRoot(const Entry& tween);
    bool Goto(int32_t index, float elapsed);
    bool GotoLeaf(int32_t index, float elapsed);
    bool GotoSequence(int32_t index, float elapsed);
    void RunChildren(int32_t sequence, float local);
    void RewindChildren(int32_t sequence);
    // Through the target kind: the start values, and the value at `progress`.
    void Capture(int32_t index, Object& target);
    void Apply(int32_t index, Object& target, float progress);
    void SetCallback(int32_t index, Object& owner, TweenCallback callback);
    void QueueCallback(int32_t index);
    void DispatchCallbacks(size_t from);
    void RunCallbacks(size_t from);
    // Inside a catch block: a setter (or a text or material target) of the tween threw. Logged with
    // its target, and the tween stops as if its target were gone.
    void SetterFailed(int32_t index, const Object* target) noexcept;

    bool Ended(const Entry& tween) const;
    // Resumes the routines whose tween has ended; never from inside the step or a callback.
    void WakeEnded();

    void KillSlot(int32_t index);
    // Created and neither finished nor killed.
    static bool IsLive(const Slot& slot);
    void CompleteSlot(int32_t index);
    uint32_t& TransformCount(const Transform* transform);
    void ReserveTransformCounts(size_t slots);
    // Kills (or completes) the live tweens whose slot index passes `matches`.
    template <class Matches> int KillMatching(Matches matches, bool complete);
    void Release(int32_t index);

    Scene& m_scene;
    HandleOwner m_handles;
    std::vector<Slot> m_slots;
    std::vector<detail::TweenTargetSlot> m_targets;
    std::vector<detail::TweenColdSlot> m_cold;
    // Beside m_slots: the transform of the slot's target (its own, or its object's), or nullptr
    // for a free slot or a target that has none; read only while the target is alive.
    std::vector<const Transform*> m_targetTransforms;
    // How many live slots record a transform, counted by a hash of its address (collisions share
    // a count): a subtree whose transforms all count zero has no tween, so KillTweensUnder need not
    // scan. Eight counts or more per slot of the pool keep collisions rare.
    std::vector<uint32_t> m_transformCounts;
    std::vector<const Transform*> m_underRoot; // KillTweensUnder's subtree, sorted
    std::vector<int32_t> m_free;
    std::vector<detail::FloatRun> m_floatRuns;
    std::vector<float> m_runElapsed; // beside m_floatRuns
    std::vector<int32_t> m_runSlots; // beside m_floatRuns; -1 once the run left
    std::vector<detail::SequenceRunCell> m_sequenceCells;
    uint64_t m_seenDestructions = Object::WatchedDestructions();
    std::vector<Entry> m_running;
    std::vector<Entry> m_pending;
    std::vector<Entry> m_callbacks; // finished steps whose callbacks are due, in order
    std::vector<Entry> m_finishedRoots;
    std::vector<Waiter> m_waiters;
    std::vector<RoutineWaker> m_waking;
    int m_liveCount = 0;
    int m_dispatchDepth = 0;
    bool m_stepping = false;
    bool m_wakingNow = false;
};

// The tween system of a scene, made on first use.
TweenSystem& Tweens(Scene& scene);

} // namespace engine
