/*
 * Tweens an element's anchored position by giving the tween system one target kind. MoveAnchored
 * supplies only the end value; Capture reads the start from the element itself, and Apply writes
 * the eased blend through the setter, which marks the canvas only when the value differs.
 */
#include "engine/ui/RectTransformTweens.h"

#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

class AnchoredPositionKind final : public TweenTargetKind {
public:
    // The position is two-dimensional, so z is stored as 0 and dropped again in Apply.
    void Capture(TweenTargetState& s) const override {
        StoreVec3(s.values.from, glm::vec3(Target(s).anchoredPosition(), 0.0f));
    }
    void Apply(TweenTargetState& s, float eased, float) const override {
        Target(s).SetAnchoredPosition(
            glm::vec2(glm::mix(LoadVec3(s.values.from), LoadVec3(s.values.to), eased)));
    }

private:
    static RectTransform& Target(TweenTargetState& s) { return static_cast<RectTransform&>(s.target); }
};

const AnchoredPositionKind kAnchoredPosition;

} // namespace

Tween MoveAnchored(TweenSystem& tweens, RectTransform& target, const glm::vec2& to, float duration) {
    TweenValues values;
    StoreVec3(values.to, glm::vec3(to, 0.0f));
    return tweens.Make(kAnchoredPosition, target, nullptr, values, duration);
}

} // namespace engine
