#pragma once
// Tweens of UI rect transforms, a target kind of the tween layer (TweenTargetKind.h).

#include "engine/tween/TweenSystem.h"

#include <glm/vec2.hpp>

namespace engine {

class RectTransform;

// The anchored position of a UI element (where its canvas lays it out), in its parent's units.
Tween MoveAnchored(TweenSystem& tweens, RectTransform& target, const glm::vec2& to, float duration);

} // namespace engine
