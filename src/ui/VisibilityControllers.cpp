/*
 * Shows and hides UI panels by fading a canvas group, sliding a rectangle or passing the call on
 * to a list of other controllers; it also turns elements towards the main camera and sets a
 * canvas's reference resolution. Show and Hide store a target, and a routine moves the current
 * value towards it frame by frame. A running fade picks up a changed target, whereas a slide is
 * stopped and started anew from where it stands. Start events fire only on leaving a fully shown
 * or fully hidden state. The composite has no events of its own and lends out those of its first
 * entry.
 */
#include "ui/VisibilityControllers.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Tessmark {

namespace {
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

// ---- CanvasGroupVisibility ----

void CanvasGroupVisibility::Reflect(engine::TypeBuilder<CanvasGroupVisibility>& t) {
    t.Field("_Container", &CanvasGroupVisibility::_Container)
        .Field("_CanvasGroup", &CanvasGroupVisibility::_CanvasGroup)
        .Field("_AnimationTime", &CanvasGroupVisibility::_AnimationTime)
        .Field("_ShowByDefault", &CanvasGroupVisibility::_ShowByDefault)
        .Method<&CanvasGroupVisibility::Show>("Show")
        .Method<&CanvasGroupVisibility::Hide>("Hide");
}

// Only stores the values. OnCreate applies showByDefault, so a later call does not change what is
// visible.
void CanvasGroupVisibility::Setup(engine::GameObject* container, engine::CanvasGroup* group,
                                  float animationTime, bool showByDefault) {
    _Container = container;
    _CanvasGroup = group;
    _AnimationTime = animationTime;
    _ShowByDefault = showByDefault;
}

void CanvasGroupVisibility::SetContainerActive(bool active) {
    if (engine::GameObject* c = _Container.Get())
        c->SetActive(active);
}

void CanvasGroupVisibility::OnCreate() {
    // The initial state is set without any event. The target is exactly 0 or 1, which the equality
    // tests in NotifyStart rely on.
    mTargetAlpha = _ShowByDefault ? 1.0f : 0.0f;
    if (engine::CanvasGroup* group = _CanvasGroup.Get())
        group->SetAlpha(mTargetAlpha);
    SetContainerActive(mTargetAlpha > 0.0f);
}

void CanvasGroupVisibility::Show() {
    mTargetAlpha = 1.0f;
    RequestFade();
}

void CanvasGroupVisibility::Hide() {
    mTargetAlpha = 0.0f;
    RequestFade();
}

void CanvasGroupVisibility::RequestFade() {
    // A running fade follows the new target. The handle reads as not running once the fade ended
    // or was stopped by a deactivation, so an interrupted fade never blocks later ones.
    if (mAlphaUpdating.IsRunning())
        return;
    // The fade routine is not started on an inactive object; the change is made within this call
    // instead, with its events.
    if (!gameObject().activeInHierarchy()) {
        ApplyTargetAtOnce();
        return;
    }
    mAlphaUpdating = StartRoutine(Fade());
}

void CanvasGroupVisibility::NotifyStart() {
    const engine::CanvasGroup* group = _CanvasGroup.Get();
    // Without a group the alpha counts as already at the target, so no start event fires. Neither
    // does one for a fade that resumes from a partial value such as 0.4.
    const float alpha = group ? group->alpha() : mTargetAlpha;
    if (mTargetAlpha == 1.0f && alpha == 0.0f)
        onStartShow.Invoke();
    else if (mTargetAlpha == 0.0f && alpha == 1.0f)
        onStartHide.Invoke();
}

void CanvasGroupVisibility::NotifyEnd() {
    const engine::GameObject* c = _Container.Get();
    // The direction is read from the container, not from the target: inactive means hidden, active
    // means shown. Without a container there is no end event.
    if (c && !c->activeSelf())
        onEndHide.Invoke();
    else if (c)
        onEndShow.Invoke();
}

void CanvasGroupVisibility::ApplyTargetAtOnce() {
    // Has to precede the alpha write, because it compares the old alpha with the target.
    NotifyStart();
    if (engine::CanvasGroup* group = _CanvasGroup.Get())
        group->SetAlpha(mTargetAlpha);
    SetContainerActive(mTargetAlpha > 0.0f);
    mAlphaUpdating = {};
    NotifyEnd();
}

engine::Routine CanvasGroupVisibility::Fade() {
    NotifyStart();
    engine::CanvasGroup* group = _CanvasGroup.Get();
    // The target is read again on each pass, which is how a Show or Hide during the fade reverses
    // it. Exact comparison ends the loop because the step below is clamped to the target.
    while (group && group->alpha() != mTargetAlpha) {
        co_await engine::NextFrame();
        // The group may have gone away while the routine was suspended, so the reference is
        // resolved again after each wait.
        group = _CanvasGroup.Get();
        if (!group)
            break;
        // The tiny addend keeps a time of 0 from dividing zero by zero on a frame without elapsed
        // time; with elapsed time the huge step is clamped and the fade ends in one frame. At 0.5
        // s, a frame of 0.016 s moves alpha by 0.032.
        const float step = time().deltaTime / (_AnimationTime + std::numeric_limits<float>::denorm_min());
        const float alpha = group->alpha();
        group->SetAlpha(alpha < mTargetAlpha ? std::min(alpha + step, mTargetAlpha)
                                             : std::max(alpha - step, mTargetAlpha));
        // Switches the container on in the first frame with some alpha and off in the frame that
        // reaches 0.
        SetContainerActive(group->alpha() > 0.0f);
    }
    // Cleared before the end event so that a handler calling Show or Hide gets a new fade;
    // RequestFade would otherwise take this one as still running.
    mAlphaUpdating = {};
    NotifyEnd();
}

void CanvasGroupVisibility::ShowImmediately() {
    if (engine::CanvasGroup* group = _CanvasGroup.Get()) {
        group->SetInteractable(true);
        group->SetAlpha(1.0f);
    }
    SetContainerActive(true);
}

void CanvasGroupVisibility::HideImmediately() {
    if (engine::CanvasGroup* group = _CanvasGroup.Get()) {
        group->SetInteractable(false);
        group->SetAlpha(0.0f);
    }
    SetContainerActive(false);
}

// ---- RectTransformTween ----

void RectTransformTween::Reflect(engine::TypeBuilder<RectTransformTween>& t) {
    t.Field("transitionCurve", &RectTransformTween::transitionCurve)
        .Field("transitionDuration", &RectTransformTween::transitionDuration)
        .Field("hidePosition", &RectTransformTween::hidePosition)
        .Field("showByDefault", &RectTransformTween::showByDefault)
        .Field("container", &RectTransformTween::container)
        .Method<&RectTransformTween::Show>("Show")
        .Method<&RectTransformTween::Hide>("Hide");
}

void RectTransformTween::Setup(engine::RectTransform* c, glm::vec2 hide, float duration, bool shown) {
    container = c;
    hidePosition = hide;
    transitionDuration = duration;
    showByDefault = shown;
}

void RectTransformTween::OnCreate() {
    if (showByDefault)
        ShowImmediately();
    else
        HideImmediately();
}

void RectTransformTween::Place() {
    // Time 0 is the shown place (0, 0) and 1 the hidden one: with hidePosition (0, -200), 0.5
    // gives (0, -100). The clamp hides the overshoot of a slide's last step.
    if (engine::RectTransform* c = container.Get())
        c->SetAnchoredPosition(hidePosition * Clamp01(m_normalizedTime));
}

void RectTransformTween::Jump(float normalizedTime) {
    // Stops a slide in progress, which would otherwise move the container on from the new place.
    // No event fires for a jump.
    StopRoutine(animationCr);
    m_normalizedTime = normalizedTime;
    Place();
}

void RectTransformTween::Slide(float target) {
    // The old slide is stopped first, so two routines never advance m_normalizedTime together.
    StopRoutine(animationCr);
    m_targetNormalizedTime = target;
    animationCr = StartRoutine(SlideRoutine());
}

engine::Routine RectTransformTween::SlideRoutine() {
    const float target = m_targetNormalizedTime;
    if (m_normalizedTime != target) {
        // A slide that begins part-way, say at 0.4 after an interruption, sends no start event but
        // still sends its end event.
        if (target == 0.0f && m_normalizedTime == 1.0f)
            onStartShow.Invoke();
        else if (target == 1.0f && m_normalizedTime == 0.0f)
            onStartHide.Invoke();
        const float direction = target > m_normalizedTime ? 1.0f : -1.0f;
        // The sign makes the remaining distance positive in both directions. Going to 0 from 0.25
        // it is 0.25; after an overshoot to -0.02 it is -0.02 and the loop ends.
        while ((target - m_normalizedTime) * direction > 0.0f) {
            co_await engine::NextFrame();
            m_normalizedTime += direction * time().deltaTime / transitionDuration;
            Place();
        }
    }
    // Removes the overshoot, so the exact comparisons with 0 and 1 hold here and at the next
    // slide.
    m_normalizedTime = target;
    Place();
    if (m_normalizedTime == 1.0f)
        onEndHide.Invoke();
    else
        onEndShow.Invoke();
}

// ---- ComposeCanvasElementVisibilityController ----

void ComposeCanvasElementVisibilityController::Reflect(
    engine::TypeBuilder<ComposeCanvasElementVisibilityController>& t) {
    t.Field("visibilityControllers", &ComposeCanvasElementVisibilityController::visibilityControllers)
        .Method<&ComposeCanvasElementVisibilityController::Show>("Show")
        .Method<&ComposeCanvasElementVisibilityController::Hide>("Hide");
}

IUIVisibilityController* ComposeCanvasElementVisibilityController::ControllerOf(engine::GameObject* object) {
    return object ? object->GetComponent<IUIVisibilityController>() : nullptr;
}

template <class F> void ComposeCanvasElementVisibilityController::ForEach(F&& f) {
    // Controllers are looked up on each call, and entries that are empty or carry none are
    // skipped.
    for (const auto& object : visibilityControllers)
        if (IUIVisibilityController* controller = ControllerOf(object.Get()))
            f(*controller);
}

void ComposeCanvasElementVisibilityController::Show() {
    ForEach([](IUIVisibilityController& c) { c.Show(); });
}
void ComposeCanvasElementVisibilityController::Hide() {
    ForEach([](IUIVisibilityController& c) { c.Hide(); });
}
void ComposeCanvasElementVisibilityController::ShowImmediately() {
    ForEach([](IUIVisibilityController& c) { c.ShowImmediately(); });
}
void ComposeCanvasElementVisibilityController::HideImmediately() {
    ForEach([](IUIVisibilityController& c) { c.HideImmediately(); });
}

IUIVisibilityController& ComposeCanvasElementVisibilityController::First() {
    // Only entry 0 is considered, even if a later one has a controller. Events of the other
    // entries are not passed on, so a listener hears when the first one finishes, not all of them.
    IUIVisibilityController* first =
        visibilityControllers.empty() ? nullptr : ControllerOf(visibilityControllers[0].Get());
    if (!first)
        throw std::logic_error("ComposeCanvasElementVisibilityController on \"" + gameObject().name() +
                               "\": no first controller to take the event from");
    return *first;
}

void ComposeCanvasElementVisibilityController::OnValidate() {
    // Keeps the order of the remaining entries, which matters because the first one supplies the
    // events.
    std::erase_if(visibilityControllers,
                  [](const engine::Ref<engine::GameObject>& o) { return !ControllerOf(o.Get()); });
}

} // namespace Tessmark

// ---- FacingWithMainCam, FlexibleResolutionCanvas ----

namespace {
// Walks the scene's transforms and gives the first one with the tag, or null.
engine::Transform* FindMainCamera(engine::Scene& scene) {
    std::vector<engine::Transform*> transforms;
    scene.FindObjectsOfType(transforms);
    for (engine::Transform* t : transforms)
        if (t->gameObject().CompareTag("MainCamera"))
            return t;
    return nullptr;
}
} // namespace

void FacingWithMainCam::OnEnable() {
    // The search runs only at enable and only while no camera is held, so the frame updates never
    // scan the scene.
    if (!m_camera)
        m_camera = FindMainCamera(scene());
    Face();
}

void FacingWithMainCam::OnLateUpdate() {
    if (isFacingUpdate)
        Face();
}

void FacingWithMainCam::Face() {
    engine::Transform* camera = m_camera.Get();
    if (!camera)
        return;
    engine::Transform& own = transform();
    // The facing follows from the two poses alone: while neither changed since the last turn (the
    // turn itself is the element's last change), it still holds, and a still camera costs nothing.
    if (camera == m_facedCamera && camera->changeStamp() == m_facedCameraStamp &&
        own.changeStamp() == m_facedStamp)
        return;
    // Points from the camera to the element, so its +Z axis faces away from the viewer. With the
    // camera at (0, 0, -10), its up along +Y and the element at the origin, the result is no
    // rotation.
    const glm::vec3 forward = own.position() - camera->position();
    // Closer than about 1e-6 units there is no usable direction to normalize, so the rotation
    // stays as it is.
    if (glm::dot(forward, forward) >= 1e-12f)
        own.SetRotation(glm::quatLookAtLH(glm::normalize(forward), camera->up()));
    m_facedCamera = camera;
    m_facedCameraStamp = camera->changeStamp();
    // Read after SetRotation, so the element's own turn does not count as a change in the next
    // frame.
    m_facedStamp = own.changeStamp();
}

void FlexibleResolutionCanvas::Reflect(engine::TypeBuilder<FlexibleResolutionCanvas>& t) {
    t.Field("retrieveResolutionFromMainCam", &FlexibleResolutionCanvas::retrieveResolutionFromMainCam)
        .Field("resolution", &FlexibleResolutionCanvas::resolution);
}

void FlexibleResolutionCanvas::OnCreate() {
    // Despite the field's name the size comes from the canvas screen size, and no camera is
    // consulted.
    const glm::vec2 size = retrieveResolutionFromMainCam ? engine::Canvas::ScreenSize() : resolution;
    SetResolution(size.x, size.y);
}

void FlexibleResolutionCanvas::SetResolution(float pixelWidth, float pixelHeight) {
    // Without a scaler on the same object the call does nothing.
    if (engine::CanvasScaler* scaler = gameObject().GetComponent<engine::CanvasScaler>())
        scaler->SetReferenceResolution({pixelWidth, pixelHeight});
}

void FacingWithMainCam::Reflect(engine::TypeBuilder<FacingWithMainCam>& t) {
    t.Field("isFacingUpdate", &FacingWithMainCam::isFacingUpdate);
}
