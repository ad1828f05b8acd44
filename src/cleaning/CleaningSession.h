#pragma once
// One authored stop of a cleaner: the spot it dashes to, the trash that vanishes there and the
// objects whose mess look switches to clean there.

#include "engine/animation/Animator.h"
#include "engine/content/Reflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "ui/TweeningAnimators.h"

#include <vector>

struct CleaningSession {
    engine::Ref<engine::GameObject> cleaningPos;
    std::vector<engine::Ref<IdleArcade::AbstractTweeningAnimator>> trashes;
    std::vector<engine::Ref<engine::Animator>> messyObjects;

    static void Reflect(engine::TypeBuilder<CleaningSession>& t);
};
