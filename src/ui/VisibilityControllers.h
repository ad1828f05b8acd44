#pragma once
// Showing and hiding UI panels through one interface, animated or at once, with four
// notifications. CanvasGroupVisibility fades a canvas group and switches its container off when
// fully transparent; RectTransformTween slides a container between its shown anchored position
// (0, 0) and a hidden one; ComposeCanvasElementVisibilityController drives several as one. Fades and
// slides advance with scaled game time. A fade or slide cut off because its object was deactivated
// leaves nothing behind: the next Show or Hide starts afresh.

#include "engine/animation/AnimationCurve.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "events/SubscriptionEvent.h"

#include <glm/vec2.hpp>
#include <vector>

namespace Tessmark {

class IUIVisibilityController {
public:
    virtual ~IUIVisibilityController() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void ShowImmediately() = 0;
    virtual void HideImmediately() = 0;
    virtual SubscriptionEvent& GetOnStartShowEvent() = 0;
    virtual SubscriptionEvent& GetOnEndShowEvent() = 0;
    virtual SubscriptionEvent& GetOnStartHideEvent() = 0;
    virtual SubscriptionEvent& GetOnEndHideEvent() = 0;
};

class CanvasGroupVisibility : public engine::Component, public IUIVisibilityController {
public:
    void Show() override;
    void Hide() override;
    void ShowImmediately() override;
    void HideImmediately() override;
    SubscriptionEvent& GetOnStartShowEvent() override { return onStartShow; }
    SubscriptionEvent& GetOnEndShowEvent() override { return onEndShow; }
    SubscriptionEvent& GetOnStartHideEvent() override { return onStartHide; }
    SubscriptionEvent& GetOnEndHideEvent() override { return onEndHide; }

    void Setup(engine::GameObject* container, engine::CanvasGroup* group, float animationTime,
               bool showByDefault);
    bool isFading() const { return mAlphaUpdating.IsRunning(); }
    float targetAlpha() const { return mTargetAlpha; }

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<CanvasGroupVisibility>& t);

private:
    void RequestFade();
    void ApplyTargetAtOnce();
    void NotifyStart();
    void NotifyEnd();
    void SetContainerActive(bool active);
    engine::Routine Fade();

    SubscriptionEvent onStartShow, onEndShow, onStartHide, onEndHide;
    engine::Ref<engine::GameObject> _Container;
    engine::Ref<engine::CanvasGroup> _CanvasGroup;
    float _AnimationTime = 0.5f;
    bool _ShowByDefault = false;
    engine::RoutineHandle mAlphaUpdating;
    float mTargetAlpha = 0.0f;
};

class RectTransformTween : public engine::Component, public IUIVisibilityController {
public:
    void Show() override { Slide(0.0f); }
    void Hide() override { Slide(1.0f); }
    void ShowImmediately() override { Jump(0.0f); }
    void HideImmediately() override { Jump(1.0f); }
    SubscriptionEvent& GetOnStartShowEvent() override { return onStartShow; }
    SubscriptionEvent& GetOnEndShowEvent() override { return onEndShow; }
    SubscriptionEvent& GetOnStartHideEvent() override { return onStartHide; }
    SubscriptionEvent& GetOnEndHideEvent() override { return onEndHide; }

    void Setup(engine::RectTransform* container, glm::vec2 hidePosition, float duration, bool showByDefault);
    float normalizedTime() const { return m_normalizedTime; }

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<RectTransformTween>& t);

private:
    void Slide(float target);
    void Jump(float normalizedTime);
    void Place();
    engine::Routine SlideRoutine();

    SubscriptionEvent onStartShow, onEndShow, onStartHide, onEndHide;
    // Authored for the look of the slide; the slide itself is linear.
    engine::AnimationCurve transitionCurve{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
    float transitionDuration = 0.3f;
    glm::vec2 hidePosition{0.0f};
    bool showByDefault = false;
    engine::Ref<engine::RectTransform> container;
    engine::RoutineHandle animationCr;
    float m_normalizedTime = 0.0f;
    float m_targetNormalizedTime = 0.0f;
};

class ComposeCanvasElementVisibilityController : public engine::Component, public IUIVisibilityController {
public:
    void Show() override;
    void Hide() override;
    void ShowImmediately() override;
    void HideImmediately() override;
    // With an empty list these throw std::logic_error: there is no event to give.
    SubscriptionEvent& GetOnStartShowEvent() override { return First().GetOnStartShowEvent(); }
    SubscriptionEvent& GetOnEndShowEvent() override { return First().GetOnEndShowEvent(); }
    SubscriptionEvent& GetOnStartHideEvent() override { return First().GetOnStartHideEvent(); }
    SubscriptionEvent& GetOnEndHideEvent() override { return First().GetOnEndHideEvent(); }

    void Add(engine::GameObject& object) { visibilityControllers.emplace_back(&object); }
    // Drops the listed objects that carry no controller.
    void OnValidate() override;

    static IUIVisibilityController* ControllerOf(engine::GameObject* object);
    static void Reflect(engine::TypeBuilder<ComposeCanvasElementVisibilityController>& t);

private:
    template <class F> void ForEach(F&& f);
    IUIVisibilityController& First();

    std::vector<engine::Ref<engine::GameObject>> visibilityControllers;
};

} // namespace Tessmark

// Turns a world-space UI element to face the main camera: every frame, or once per enable.
class FacingWithMainCam : public engine::Component {
public:
    bool isFacingUpdate = true;

    void OnEnable() override;
    void OnLateUpdate() override;
    void Face();

    static void Reflect(engine::TypeBuilder<FacingWithMainCam>& t);

private:
    engine::Ref<engine::Transform> m_camera; // found by its "MainCamera" tag at enable
    // The camera and the change stamps of both transforms as of the last turn.
    const engine::Transform* m_facedCamera = nullptr;
    uint64_t m_facedCameraStamp = 0;
    uint64_t m_facedStamp = 0;
};

// Sets the canvas scaler's reference resolution to the screen's size or to a fixed one.
class FlexibleResolutionCanvas : public engine::Component {
public:
    bool retrieveResolutionFromMainCam = true;
    glm::vec2 resolution{1080.0f, 1920.0f};

    void OnCreate() override;
    void SetResolution(float pixelWidth, float pixelHeight);

    static void Reflect(engine::TypeBuilder<FlexibleResolutionCanvas>& t);
};
