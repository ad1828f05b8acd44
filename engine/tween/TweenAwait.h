#pragma once
// A routine awaits the end of a tween or sequence (finished, completed or killed):
//
//   Routine Reveal_CR() { co_await engine::WaitForTween(sequence); OnRevealed(); }
//
// The wait is a condition checked once per frame in the routine stage, which runs before the tween
// stage: the routine resumes on the frame after the one in which the tween ended. A stale or empty
// handle does not wait.

#include "engine/routines/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {

inline auto WaitForTween(Tween tween) {
    return WaitUntil([tween] { return !tween.IsActive(); });
}

} // namespace engine
