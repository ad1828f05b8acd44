#pragma once
// The tween layer: tweens of transforms, UI anchored positions, material properties, float setters
// and texts, nested sequences, eases, delays, loops and completion callbacks, stepped once per
// frame by the scene's TweenSystem at FrameStage::Tween.
//
//   auto& tweens = engine::Tweens(scene());
//   engine::Sequence reveal = tweens.MakeSequence();
//   reveal.Append(tweens.Scale(bar, glm::vec3(0.0f), 0.3f));
//   reveal.Append(walls);                  // a sequence nests in another
//   reveal.Join(tweens.Move(door, open, 0.3f).SetEase(engine::Ease::OutBack));
//   reveal.OnComplete<&Room::OnRevealed>(this);
//
// Contract:
// - A tween created and not paused starts on the next tween update; its start value is read then
//   (for a tween in a sequence: when the sequence reaches it). Duration 0 finishes at that update.
// - Time is the scene's game time (deltaTime, so it follows timeScale) unless SetUnscaledTime.
// - Append puts a step after everything already in the sequence, Join runs it with the step
//   appended or inserted last, Insert at a given time; intervals and callbacks take a place on the
//   timeline too. Build a sequence before it starts: steps added to a running sequence are refused.
//   A tween that is in a sequence is driven by it: Play, Pause, Complete and SetLoops on it are
//   ignored, and infinite loops inside a sequence count as one.
// - Loops restart. Kill stops without completing: no callback of it or of its nested steps runs.
//   Complete jumps to the end (the end of the current loop for infinite loops) at once and runs
//   every callback not yet run, each once.
// - Callbacks run in the tween stage on the main thread after every tween was stepped, in the
//   order their steps finished, and are skipped when their owner object was destroyed. A callback
//   may create, kill or complete tweens and destroy any object, the target's included. A callback
//   that throws is logged with its owner ("'hud' MoneyUI.TweenCallback failed: ...") and the
//   other callbacks, the awaiting routines and later frames go on.
// - A tween whose target was destroyed stops quietly: a top-level tween is dropped without its
//   callbacks; a step of a sequence is skipped and the sequence goes on. Deactivating the target's
//   object does not stop anything.
// - A routine awaits a tween's end with co_await WaitForTween(tween) (TweenAwait.h).
// - Handles are generation-checked against the handle registry (Handle.h): a handle to a finished
//   or killed tween, or one that outlived its scene, does nothing and reads inactive.
// - Setters driven by float tweens run inside the step: they must not create or kill tweens. They
//   may destroy objects (their own included): the tweens of those stop quietly, as above. A setter
//   (or text or material target) that throws is logged with its target ("TweenSetter") and its
//   tween stops as if the target were gone.
// Storage is a pool of plain records stepped in one loop; once warm, creating, running and
// finishing tweens allocates nothing.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/events/Delegate.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenTargets.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <string_view>
#include <type_traits>

namespace engine {

class Scene;
class Transform;
class TweenSystem;

using TweenCallback = Delegate<void()>;

class Tween {
public:
    Tween() = default;

    // Created and neither finished nor killed.
    bool IsActive() const;
    bool IsPlaying() const;
    explicit operator bool() const { return IsActive(); }

    Tween& SetEase(Ease ease);
    // Seconds before the first loop; a negative or NaN delay counts as 0.
    Tween& SetDelay(float seconds);
    // Number of runs, each restarting from the start; -1 for ever, 0 counts as 1.
    Tween& SetLoops(int loops);
    Tween& SetUnscaledTime(bool unscaled);
    // Replaces the completion callback; it is skipped once owner is destroyed.
    Tween& OnComplete(Object& owner, TweenCallback callback);
    template <auto Method, class T> Tween& OnComplete(T* owner) {
        return OnComplete(*owner, TweenCallback::Of<Method>(owner));
    }

    Tween& Play();
    Tween& Pause();
    void Kill();
    void Complete();

    // Length of one loop in seconds, without the delay.
    float duration() const;

protected:
    friend class TweenSystem;
    friend struct TweenWait;
    explicit Tween(Handle handle) : m_handle(handle) {}
    // The system that made the tween, or null once it is gone.
    TweenSystem* System() const;
    int32_t index() const { return static_cast<int32_t>(m_handle.index); }

    Handle m_handle;
};

class Sequence : public Tween {
public:
    Sequence() = default;

    Sequence& Append(const Tween& step);
    Sequence& Join(const Tween& step);
    Sequence& Insert(float atSeconds, const Tween& step);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(Object& owner, TweenCallback callback);
    Sequence& InsertCallback(float atSeconds, Object& owner, TweenCallback callback);
    template <auto Method, class T> Sequence& AppendCallback(T* owner) {
        return AppendCallback(*owner, TweenCallback::Of<Method>(owner));
    }

private:
    friend class TweenSystem;
    explicit Sequence(Handle handle) : Tween(handle) {}
};

// Float setters as plain functions, so a float tween can drive any member of any Object.
using FloatSetter = void (*)(Object& target, float value);
template <auto Setter, class T> void CallFloatSetter(Object& target, float value) {
    (static_cast<T&>(target).*Setter)(value);
}

} // namespace engine
