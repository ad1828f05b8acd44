#pragma once
// A routine awaits the end of a tween or sequence (finished, completed or killed):
//
//   Routine Reveal_CR() { co_await engine::WaitForTween(sequence); OnRevealed(); }
//
// The routine resumes in the tween stage of the frame in which the tween ended, after that frame's
// tween callbacks (or inside the Kill or Complete call that ended it). A tween that has already
// ended, or an empty handle, does not suspend.

#include "engine/routines/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {

struct TweenWait {
    Tween tween;

    bool IsOver() const { return !tween.IsActive(); }
    void Park(RoutineWaker waker) const;
};

inline TweenWait WaitForTween(Tween tween) {
    return TweenWait{tween};
}

} // namespace engine
