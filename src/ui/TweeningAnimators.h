#pragma once
// Show and hide animations of small scene objects (walls, furnishing, trash, props, the purchase
// bar). Each object carries one animator; Show() and Hide() build a tween sequence that the caller
// plays, joins or appends into its own sequence. Timing and easing come from AnimationConfig
// assets.
//
// Show starts from the fully hidden state and Hide from the fully shown one, whatever the object's
// state was. The last call wins: a new Show or Hide stops the sequence the animator built before,
// also when that one runs inside a caller's sequence, so an earlier hide that ends after a later
// show cannot leave the object hidden.

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "ui/AnimationConfig.h"

#include <glm/vec3.hpp>

namespace engine {
template <class T> class TypeBuilder;
}

namespace IdleArcade {

template <class T> class IAnimator {
public:
    virtual ~IAnimator() = default;
    virtual AnimationConfig* showAnimationConfig() const = 0;
    virtual AnimationConfig* hideAnimationConfig() const = 0;
    virtual T Show() = 0;
    virtual T Hide() = 0;
};

// Marks the animators that answer with tween sequences.
class ITweeningAnimator {
public:
    virtual ~ITweeningAnimator() = default;
};

class AbstractTweeningAnimator : public engine::Component,
                                 public ITweeningAnimator,
                                 public IAnimator<engine::Sequence> {
public:
    enum class AnimationConfigPair { SeparateConfig = 0, GeneralConfig = 1 };

    // The general config with GeneralConfig, else the separate one.
    AnimationConfig* showAnimationConfig() const override;
    AnimationConfig* hideAnimationConfig() const override;

    static void Reflect(engine::TypeBuilder<AbstractTweeningAnimator>& t);

protected:
    struct Timing {
        float duration;
        engine::Ease ease;
    };
    // The config's timing; a missing config is reported once and times as the defaults.
    Timing TimingOf(const AnimationConfig* config, const char* which) const;
    // Stops the sequence this animator built last and remembers the new one.
    engine::Sequence Begin();
    void DeactivateObject();

    AnimationConfigPair m_ConfigPair = AnimationConfigPair::SeparateConfig;
    engine::Ref<AnimationConfig> m_ShowAnimationConfig;
    engine::Ref<AnimationConfig> m_HideAnimationConfig;
    engine::Ref<AnimationConfig> m_GeneralAnimationConfig;

private:
    engine::Sequence m_Last;
    mutable bool m_reportedMissingConfig = false;
};

// Show: an instant reset to scale one, then a punch by punchScaleSize (vibrato 10, elasticity 1).
// Hide: stops the tweens of the object and returns an empty sequence; the object keeps its state.
class PunchScaleTweeningAnimator : public AbstractTweeningAnimator {
public:
    glm::vec3 punchScaleSize{1.0f};

    engine::Sequence Show() override;
    engine::Sequence Hide() override;

    static void Reflect(engine::TypeBuilder<PunchScaleTweeningAnimator>& t);
};

// Show: active at scale zero, grows to originLocalScale. Hide: from originLocalScale to zero, then
// deactivates the object.
class ScaleTweeningAnimator : public AbstractTweeningAnimator {
public:
    glm::vec3 originLocalScale{1.0f};

    engine::Sequence Show() override;
    engine::Sequence Hide() override;
    // Takes the object's current local scale as the shown scale (an authoring command).
    void RefreshOriginLocalScale();

    static void Reflect(engine::TypeBuilder<ScaleTweeningAnimator>& t);
};

// Show: active at originLocalPosition, moves to destinationLocalPosition. Hide: the way back, then
// deactivates the object.
class TranslateTweeningAnimator : public AbstractTweeningAnimator {
public:
    glm::vec3 originLocalPosition{0.0f};
    glm::vec3 destinationLocalPosition{0.0f};

    engine::Sequence Show() override;
    engine::Sequence Hide() override;
    // Both positions left at zero take the object's current local position, so it does not move.
    void OnValidate() override;

    static void Reflect(engine::TypeBuilder<TranslateTweeningAnimator>& t);
};

} // namespace IdleArcade

// Dissolves the renderer's object in and out through its material's "_CutoffThreshold" (1 hides all
// of the surface, 0 none). Show: threshold 1 to 0 in the show duration plus a bias drawn from
// [-durationBias, durationBias] (never below 0), so objects shown together do not fade in lockstep.
// Hide: 0 to 1 in the hide duration, then deactivates the renderer's object.
class FadeAlphaCutoffTweeningAnimator : public IdleArcade::AbstractTweeningAnimator {
public:
    static int CutoffThreshold_ID();

    float durationBias = 0.1f;

    engine::Sequence Show() override;
    engine::Sequence Hide() override;

    static void Reflect(engine::TypeBuilder<FadeAlphaCutoffTweeningAnimator>& t);

private:
    // The renderer as a material property target; a missing or unfit one is reported once.
    engine::IMaterialPropertyTarget* Target() const;
    void DeactivateRenderer();

    engine::Ref<engine::Component> m_Renderer;
    mutable bool m_reportedMissingRenderer = false;
};

template <> struct engine::EnumNames<IdleArcade::AbstractTweeningAnimator::AnimationConfigPair> {
    using Pair = IdleArcade::AbstractTweeningAnimator::AnimationConfigPair;
    static constexpr std::pair<Pair, std::string_view> values[] = {
        {Pair::SeparateConfig, "SeparateConfig"},
        {Pair::GeneralConfig, "GeneralConfig"},
    };
};
