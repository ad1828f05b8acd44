/*
 * Builds the tween sequences that show and hide scene objects by punch, scale, position or
 * material cutoff. Typically Show or Hide reads its timing through TimingOf, calls Begin to stop
 * the previous sequence, writes the start state on the object at once and appends the tween
 * towards the end state. That start state is therefore set at the call, not when the caller's
 * sequence reaches this part. m_Last is what links the calls: it lets a new Show cancel a pending
 * hide together with the completion callback that would deactivate the object.
 */
#include "ui/TweeningAnimators.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/NameId.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/tween/TweenSystem.h"
#include "util/RandomHelper.h"

#include <cmath>

namespace IdleArcade {

// With GeneralConfig the separate configs are not consulted even when the general one is unset;
// the null that results is turned into default timing by TimingOf.
AnimationConfig* AbstractTweeningAnimator::showAnimationConfig() const {
    return m_ConfigPair == AnimationConfigPair::GeneralConfig ? m_GeneralAnimationConfig.Get()
                                                              : m_ShowAnimationConfig.Get();
}

AnimationConfig* AbstractTweeningAnimator::hideAnimationConfig() const {
    return m_ConfigPair == AnimationConfigPair::GeneralConfig ? m_GeneralAnimationConfig.Get()
                                                              : m_HideAnimationConfig.Get();
}

AbstractTweeningAnimator::Timing AbstractTweeningAnimator::TimingOf(const AnimationConfig* config,
                                                                    const char* which) const {
    // A NaN, infinite or negative duration becomes 0, so a tween gets a finite length: 0.3 stays
    // 0.3, -1 becomes 0. The ease is kept either way.
    if (config)
        return {std::isfinite(config->duration) && config->duration > 0.0f ? config->duration : 0.0f,
                config->ease};
    // Show and hide share this flag, so an animator lacking both configs logs only the one asked
    // for first.
    if (!m_reportedMissingConfig) {
        m_reportedMissingConfig = true;
        engine::Log::Error("tween animator on '" + gameObject().name() + "': no " + which +
                           " animation config is set; it animates with the defaults (0.5 s, OutQuad)");
    }
    // The fallback comes from a default-constructed config, so the numbers spelled out in the
    // message above must change along with the defaults of AnimationConfig.
    const AnimationConfig defaults;
    return {defaults.duration, defaults.ease};
}

engine::Sequence AbstractTweeningAnimator::Begin() {
    // The kill has to come before the assignment, which overwrites the only handle kept to the old
    // sequence.
    m_Last.Kill();
    m_Last = engine::Tweens(scene()).MakeSequence();
    return m_Last;
}

void AbstractTweeningAnimator::DeactivateObject() {
    gameObject().SetActive(false);
}

void AbstractTweeningAnimator::Reflect(engine::TypeBuilder<AbstractTweeningAnimator>& t) {
    t.Field("m_ConfigPair", &AbstractTweeningAnimator::m_ConfigPair)
        .Field("m_ShowAnimationConfig", &AbstractTweeningAnimator::m_ShowAnimationConfig)
        .Field("m_HideAnimationConfig", &AbstractTweeningAnimator::m_HideAnimationConfig)
        .Field("m_GeneralAnimationConfig", &AbstractTweeningAnimator::m_GeneralAnimationConfig);
}

engine::Sequence PunchScaleTweeningAnimator::Show() {
    const Timing show = TimingOf(showAnimationConfig(), "show");
    gameObject().SetActive(true);
    engine::TweenSystem& tweens = engine::Tweens(scene());
    // Stops whatever tweens target this transform, also those that Begin does not know of, so that
    // none keeps writing the scale during the punch.
    tweens.KillTweensOf(transform());
    engine::Sequence sequence = Begin();
    // As a zero-length tween the reset happens when the sequence plays, unlike the direct writes
    // of the other animators. The punch is joined, not appended, so it runs alongside.
    sequence.Append(tweens.Scale(transform(), glm::vec3(1.0f), 0.0f));
    sequence.Join(tweens.PunchScale(transform(), punchScaleSize, show.duration, 10, 1.0f).SetEase(show.ease));
    return sequence;
}

// Callers append the hide of every animator, so this one answers with an empty sequence too.
engine::Sequence PunchScaleTweeningAnimator::Hide() {
    engine::Tweens(scene()).KillTweensOf(transform());
    return Begin();
}

void PunchScaleTweeningAnimator::Reflect(engine::TypeBuilder<PunchScaleTweeningAnimator>& t) {
    t.Field("punchScaleSize", &PunchScaleTweeningAnimator::punchScaleSize);
}

engine::Sequence ScaleTweeningAnimator::Show() {
    const Timing show = TimingOf(showAnimationConfig(), "show");
    // Comes before the object is touched: the old sequence may be a hide whose completion would
    // deactivate it.
    engine::Sequence sequence = Begin();
    gameObject().SetActive(true);
    // Written directly so that the active object is not seen at full size while the sequence waits
    // for its turn.
    transform().SetLocalScale(glm::vec3(0.0f));
    sequence.Append(
        engine::Tweens(scene()).Scale(transform(), originLocalScale, show.duration).SetEase(show.ease));
    return sequence;
}

engine::Sequence ScaleTweeningAnimator::Hide() {
    const Timing hide = TimingOf(hideAnimationConfig(), "hide");
    engine::Sequence sequence = Begin();
    // An object caught at 0.4 of its growth jumps to full size here, so the hide covers the same
    // range in its whole duration.
    transform().SetLocalScale(originLocalScale);
    sequence.Append(
        engine::Tweens(scene()).Scale(transform(), glm::vec3(0.0f), hide.duration).SetEase(hide.ease));
    sequence.OnComplete<&ScaleTweeningAnimator::DeactivateObject>(this);
    return sequence;
}

void ScaleTweeningAnimator::RefreshOriginLocalScale() {
    originLocalScale = transform().localScale();
}

void ScaleTweeningAnimator::Reflect(engine::TypeBuilder<ScaleTweeningAnimator>& t) {
    t.Field("originLocalScale", &ScaleTweeningAnimator::originLocalScale)
        .template Method<&ScaleTweeningAnimator::RefreshOriginLocalScale>("RefreshOriginLocalScale");
}

engine::Sequence TranslateTweeningAnimator::Show() {
    const Timing show = TimingOf(showAnimationConfig(), "show");
    engine::Sequence sequence = Begin();
    gameObject().SetActive(true);
    // With origin (0, -2, 0) and destination (0, 0, 0), Show starts at -2 and rises to 0; Hide
    // starts at 0 and sinks back to -2.
    transform().SetLocalPosition(originLocalPosition);
    sequence.Append(engine::Tweens(scene())
                        .MoveLocal(transform(), destinationLocalPosition, show.duration)
                        .SetEase(show.ease));
    return sequence;
}

engine::Sequence TranslateTweeningAnimator::Hide() {
    const Timing hide = TimingOf(hideAnimationConfig(), "hide");
    engine::Sequence sequence = Begin();
    transform().SetLocalPosition(destinationLocalPosition);
    sequence.Append(engine::Tweens(scene())
                        .MoveLocal(transform(), originLocalPosition, hide.duration)
                        .SetEase(hide.ease));
    sequence.OnComplete<&TranslateTweeningAnimator::DeactivateObject>(this);
    return sequence;
}

void TranslateTweeningAnimator::OnValidate() {
    // An object at (2, 0, 1) with both fields at zero gets (2, 0, 1) in both. If either field is
    // set, neither is changed.
    if (originLocalPosition == glm::vec3(0.0f) && destinationLocalPosition == glm::vec3(0.0f))
        originLocalPosition = destinationLocalPosition = transform().localPosition();
}

void TranslateTweeningAnimator::Reflect(engine::TypeBuilder<TranslateTweeningAnimator>& t) {
    t.Field("originLocalPosition", &TranslateTweeningAnimator::originLocalPosition)
        .Field("destinationLocalPosition", &TranslateTweeningAnimator::destinationLocalPosition);
}

} // namespace IdleArcade

int FadeAlphaCutoffTweeningAnimator::CutoffThreshold_ID() {
    // The name is resolved on the first call only; later calls return the stored id.
    static const int id = engine::NameToId("_CutoffThreshold");
    return id;
}

engine::IMaterialPropertyTarget* FadeAlphaCutoffTweeningAnimator::Target() const {
    // The cast gives null both for an unset reference and for a component that does not implement
    // the interface, so one check covers both.
    auto* target = dynamic_cast<engine::IMaterialPropertyTarget*>(m_Renderer.Get());
    if (!target && !m_reportedMissingRenderer) {
        m_reportedMissingRenderer = true;
        engine::Log::Error("fade animator on '" + gameObject().name() +
                           "': m_Renderer is not set to a renderer with a material; nothing fades");
    }
    return target;
}

engine::Sequence FadeAlphaCutoffTweeningAnimator::Show() {
    const Timing show = TimingOf(showAnimationConfig(), "show");
    engine::Sequence sequence = Begin();
    engine::IMaterialPropertyTarget* target = Target();
    // The caller still gets an empty sequence it can append like any other, and the previous one
    // has been stopped by now.
    if (!target)
        return sequence;
    // This is the renderer's object, which need not be the animator's own; DeactivateRenderer
    // switches off the same one.
    m_Renderer->gameObject().SetActive(true);
    target->SetMaterialFloat(CutoffThreshold_ID(), 1.0f);
    // With a duration of 0.5 and a bias of 0.1 the fade takes 0.4 to 0.6 s. With a duration of
    // 0.05 a draw of -0.1 gives -0.05, which is raised to 0.
    const float bias = Orvelle::Helpers::RandomHelper::RandomRange(-durationBias, durationBias);
    // A bias larger than the duration would make it negative.
    const float duration = std::max(0.0f, show.duration + bias);
    sequence.Append(engine::Tweens(scene())
                        .MaterialFloat(*m_Renderer, *target, CutoffThreshold_ID(), 0.0f, duration)
                        .SetEase(show.ease));
    return sequence;
}

engine::Sequence FadeAlphaCutoffTweeningAnimator::Hide() {
    const Timing hide = TimingOf(hideAnimationConfig(), "hide");
    engine::Sequence sequence = Begin();
    engine::IMaterialPropertyTarget* target = Target();
    if (!target)
        return sequence;
    target->SetMaterialFloat(CutoffThreshold_ID(), 0.0f);
    sequence.Append(engine::Tweens(scene())
                        .MaterialFloat(*m_Renderer, *target, CutoffThreshold_ID(), 1.0f, hide.duration)
                        .SetEase(hide.ease));
    sequence.OnComplete<&FadeAlphaCutoffTweeningAnimator::DeactivateRenderer>(this);
    return sequence;
}

void FadeAlphaCutoffTweeningAnimator::DeactivateRenderer() {
    // Runs at the end of the hide, by which time the reference may have become empty.
    if (m_Renderer)
        m_Renderer->gameObject().SetActive(false);
}

void FadeAlphaCutoffTweeningAnimator::Reflect(engine::TypeBuilder<FadeAlphaCutoffTweeningAnimator>& t) {
    t.Field("durationBias", &FadeAlphaCutoffTweeningAnimator::durationBias)
        .Field("m_Renderer", &FadeAlphaCutoffTweeningAnimator::m_Renderer);
}
