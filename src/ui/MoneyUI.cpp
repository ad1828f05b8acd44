/*
 * Turns changes of the budget value into a running count on the money text, and maps between
 * screen pixels and the canvas units that icons are placed in. A change reaches OnValueChanged,
 * then CountTo, which replaces the tween held in m_counter; when that tween completes,
 * OnCountCompleted refits the frame with the fitter found in OnStart. The icon pool calls back
 * into OnTakeIcon and OnReturnIcon. The two coordinate queries read the elements the canvas has
 * laid out, so their results are as old as the last layout.
 */
#include "ui/MoneyUI.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"

void MoneyUI::Reflect(engine::TypeBuilder<MoneyUI>& t) {
    ReflectSingleton(t);
    t.Field("m_TextCounterAnimationConfig", &MoneyUI::m_TextCounterAnimationConfig)
        .Field("m_PlayerBudget", &MoneyUI::m_PlayerBudget)
        .Field("m_MoneyText", &MoneyUI::m_MoneyText)
        .Field("m_MoneyContainer", &MoneyUI::m_MoneyContainer)
        .Field("m_MoneyIcon", &MoneyUI::m_MoneyIcon)
        .Field("m_MoneyIconPlaceholder", &MoneyUI::m_MoneyIconPlaceholder)
        .Field("m_MoneyIconPool", &MoneyUI::m_MoneyIconPool);
}

// Pairs with OnDisable, so budget changes start counts only while the component is enabled. An
// unset budget leaves the display without updates.
void MoneyUI::OnEnable() {
    if (PPrefInt* budget = m_PlayerBudget.Get())
        budget->onValueChanged.Subscribe<&MoneyUI::OnValueChanged>(this);
}

void MoneyUI::OnDisable() {
    if (PPrefInt* budget = m_PlayerBudget.Get())
        budget->onValueChanged.Unsubscribe<&MoneyUI::OnValueChanged>(this);
}

void MoneyUI::OnStart() {
    if (engine::RichText* text = m_MoneyText.Get())
        m_MoneyTextSizeFitter = text->gameObject().GetComponent<engine::ContentSizeFitter>();
    else
        engine::Log::Error("money display '" + gameObject().name() +
                           "': m_MoneyText is not set to a rich text; the money is not shown");
    using Callback = Orvelle::Optimizations::SceneObjectPoolSO::Callback;
    // The pool gets the placeholder's transform, or null if none is set, and the two callbacks
    // that prepare an icon on its way out and hide it on its way back.
    if (auto* pool = m_MoneyIconPool.Get())
        pool->InitializedPool(m_MoneyIconPlaceholder ? &m_MoneyIconPlaceholder->transform() : nullptr, {},
                              Callback::Of<&MoneyUI::OnTakeIcon>(this),
                              Callback::Of<&MoneyUI::OnReturnIcon>(this), {});
    // The first count runs from 0 to the current budget, and an unset budget counts from 0 to 0.
    CountTo(0, m_PlayerBudget ? m_PlayerBudget->Get() : 0);
}

void MoneyUI::OnValueChanged(const PPrefInt::ValueChangedData& data) {
    CountTo(data.oldValue, data.newValue);
}

void MoneyUI::CountTo(int64_t from, int64_t to) {
    engine::RichText* text = m_MoneyText.Get();
    if (!text)
        return;
    // The newest amount wins: a count still running towards an older amount would end on it.
    m_counter.Kill();
    // config may refer to this local, so it has to live until the tween has been set up.
    const IdleArcade::AnimationConfig defaults;
    const IdleArcade::AnimationConfig& config =
        m_TextCounterAnimationConfig ? *m_TextCounterAnimationConfig : defaults;
    m_counter = engine::Tweens(scene())
                    .Counter(*text, from, to, config.duration)
                    .SetEase(config.ease)
                    .OnComplete<&MoneyUI::OnCountCompleted>(this);
}

// Runs only when a count reaches its end. Does nothing if OnStart found no fitter or the fitter's
// object has no rect.
void MoneyUI::OnCountCompleted() {
    engine::ContentSizeFitter* fitter = m_MoneyTextSizeFitter.Get();
    auto* rect = fitter ? fitter->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!rect)
        return;
    // The fitter is given the parent's size as well; a rect without a parent is fitted against a
    // zero size.
    const engine::Transform* parent = rect->transform().parent();
    const glm::vec2 parentSize =
        parent ? engine::Canvas::LocalRectOf(parent->gameObject()).size() : glm::vec2(0.0f);
    fitter->Fit(*rect, parentSize);
}

// An icon may come back from an earlier flight with another position, rotation or scale, so each
// one taken starts at the placeholder's origin, unrotated (glm::quat takes w first) and at scale
// 1.
void MoneyUI::OnTakeIcon(const engine::Ref<engine::GameObject>& icon) {
    if (!icon)
        return;
    icon->SetActive(true);
    icon->transform().SetLocalPose(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f));
}

void MoneyUI::OnReturnIcon(const engine::Ref<engine::GameObject>& icon) {
    if (icon)
        icon->SetActive(false);
}

// A missing placeholder, canvas or laid-out element yields the default IconSpace, whose
// screenPixelsPerUnit of 1 keeps the division in AnchoredPositionAt defined.
MoneyUI::IconSpace MoneyUI::iconSpace() const {
    IconSpace space;
    const engine::RectTransform* placeholder = m_MoneyIconPlaceholder.Get();
    const engine::Canvas* canvas =
        placeholder ? placeholder->gameObject().GetComponentInParent<engine::Canvas>(true) : nullptr;
    const engine::Canvas::Element* element = canvas ? canvas->Find(placeholder->gameObject()) : nullptr;
    if (!element)
        return space;
    space.placeholderToCanvas = element->affine;
    space.placeholderRect = element->local;
    space.screenPixelsPerUnit = canvas->scaleFactor();
    return space;
}

// Undoes the canvas scale, then the placeholder's offset and scale, and finally subtracts the
// icon's anchor reference. Screen point (600, 400) at 2 pixels per unit is (300, 200) on the
// canvas; with offset (100, 100) and scale 2 that is (100, 50) in the placeholder.
glm::vec2 MoneyUI::IconSpace::AnchoredPositionAt(const engine::RectTransform& icon,
                                                 glm::vec2 screenPoint) const {
    const glm::vec2 canvasPoint = screenPoint / screenPixelsPerUnit;
    const glm::vec2 scale = placeholderToCanvas.scale;
    if (scale.x == 0.0f || scale.y == 0.0f)
        return glm::vec2(0.0f); // a placeholder scaled to nothing shows no icon anywhere
    const glm::vec2 local = (canvasPoint - placeholderToCanvas.offset) / scale;
    // The pivot's reference point in the placeholder, as the canvas lays the icon out.
    const glm::vec2 span = placeholderRect.size();
    // For a placeholder rect from -50 to 50, anchors at 0.5 give the reference 0. Stretched
    // anchors 0 and 1 give -50 and 50, and the pivot picks the point between them: 0.5 again gives
    // 0.
    const glm::vec2 anchorMin = placeholderRect.min + span * icon.anchorMin();
    const glm::vec2 anchorMax = placeholderRect.min + span * icon.anchorMax();
    return local - (anchorMin + (anchorMax - anchorMin) * icon.pivot());
}

// Goes the opposite way to AnchoredPositionAt: canvas units times the scale factor give pixels.
glm::vec2 MoneyUI::moneyIconScreenPoint() const {
    const engine::RectTransform* icon = m_MoneyIcon.Get();
    const engine::Canvas* canvas =
        icon ? icon->gameObject().GetComponentInParent<engine::Canvas>(true) : nullptr;
    const engine::Canvas::Element* element = canvas ? canvas->Find(icon->gameObject()) : nullptr;
    return element ? element->canvasRect.center() * canvas->scaleFactor() : glm::vec2(0.0f);
}
