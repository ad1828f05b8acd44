/*
 * Binds value ranges to a room's world-space bars and shows or hides each in its own way. OnCreate
 * records where the cleaning and paper bars were placed, and every motion of the cleaning bar is
 * worked out from that record, not from where the bar happens to be. Showing it also turns it to
 * the main camera. The paper bar switches at once, and hiding the purchase bar hands back a
 * sequence for the caller to chain on. A bar that is not assigned is skipped throughout.
 */
#include "rooms/ToiletRoomUI.h"

#include "camera/VirtualCameraManager.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"
#include "ui/TweeningAnimators.h"

namespace {
// Measured in the bar's local space: a bar placed at local y 1.0 starts its rise from -1.5.
constexpr float kCleaningBarDrop = 2.5f;
constexpr float kCleaningBarMotionSeconds = 0.5f;
} // namespace

void ToiletRoomUI::Reflect(engine::TypeBuilder<ToiletRoomUI>& t) {
    t.Field("m_CleaningProgressBar", &ToiletRoomUI::m_CleaningProgressBar)
        .Field("m_ToiletPaperProgressBar", &ToiletRoomUI::m_ToiletPaperProgressBar)
        .Field("m_PurchaseRoomProgressBar", &ToiletRoomUI::m_PurchaseRoomProgressBar)
        .template Method<&ToiletRoomUI::ShowCleaningProgressBar>("ShowCleaningProgressBar")
        .template Method<&ToiletRoomUI::HideCleaningProgressBar>("HideCleaningProgressBar")
        .template Method<&ToiletRoomUI::ShowToiletPaperProgressBar>("ShowToiletPaperProgressBar")
        .template Method<&ToiletRoomUI::HideToiletPaperProgressBar>("HideToiletPaperProgressBar");
}

void ToiletRoomUI::OnCreate() {
    // Advances only for a bar that exists, so the entries are packed from the front. An unused
    // entry keeps a null bar, which matches no bar looked up in OriginOf.
    size_t slot = 0;
    for (const auto* bar : {m_CleaningProgressBar.Get(), m_ToiletPaperProgressBar.Get()}) {
        if (!bar)
            continue;
        const engine::Transform& placed = bar->transform();
        m_OriginProgressBarTransformDatas[slot++] = {
            bar, {placed.localPosition(), placed.localRotation(), placed.localScale()}};
    }
}

ToiletRoomUI::TransformData ToiletRoomUI::OriginOf(const Orvelle::GUI::ProgressBar& bar) const {
    for (const OriginEntry& entry : m_OriginProgressBarTransformDatas)
        if (entry.bar == &bar)
            return entry.data;
    // A bar created without a record has only its current placement to offer, which in mid-motion
    // would be a displaced one.
    const engine::Transform& placed = bar.transform();
    return {placed.localPosition(), placed.localRotation(), placed.localScale()};
}

void ToiletRoomUI::InitializeCleaningProgress(RangeVariableReference<float>& cleaningProgress) {
    if (Orvelle::GUI::ProgressBar* bar = m_CleaningProgressBar.Get())
        bar->Init(cleaningProgress, 0.0f);
}

void ToiletRoomUI::InitializeToiletPaperProgress(RangeVariableReference<int32_t>& toiletPaperProgress) {
    if (Orvelle::GUI::ProgressBar* bar = m_ToiletPaperProgressBar.Get())
        bar->Init(toiletPaperProgress, 0.0f);
}

void ToiletRoomUI::InitializePurchaseProgress(RangeVariableReference<int32_t>& purchaseRoomProgress) {
    if (Orvelle::GUI::ProgressBar* bar = m_PurchaseRoomProgressBar.Get())
        bar->Init(purchaseRoomProgress, 0.75f);
}

void ToiletRoomUI::ShowCleaningProgressBar() {
    MoveCleaningBar(true);
}

void ToiletRoomUI::HideCleaningProgressBar() {
    MoveCleaningBar(false);
}

// Shown, the bar rises from below its place and grows from nothing; hidden, it does the reverse.
void ToiletRoomUI::MoveCleaningBar(bool show) {
    Orvelle::GUI::ProgressBar* bar = m_CleaningProgressBar.Get();
    if (!bar)
        return;
    // Both ends of the motion come from the recorded placement. Taken from the current one, each
    // interrupted show or hide would shift the bar a little further from its place.
    const TransformData origin = OriginOf(*bar);
    const glm::vec3 lowered = origin.position - glm::vec3(0.0f, kCleaningBarDrop, 0.0f);
    const glm::vec3 fromPosition = show ? lowered : origin.position;
    const glm::vec3 toPosition = show ? origin.position : lowered;
    const glm::vec3 fromScale = show ? glm::vec3(0.0f) : origin.scale;
    const glm::vec3 toScale = show ? origin.scale : glm::vec3(0.0f);
    // OutBack runs slightly past its target before settling, so a shown bar overshoots both its
    // height and its size.
    const engine::Ease ease = show ? engine::Ease::OutBack : engine::Ease::Unset;
    // The bar is authored switched off; its show motion starts from nothing anyway.
    if (show)
        bar->gameObject().SetActive(true);
    engine::Transform& placed = bar->transform();
    engine::TweenSystem& tweens = engine::Tweens(scene());
    // A motion cut into a running show or hide takes over the bar.
    tweens.KillTweensOf(placed);
    // The two zero-length steps put the bar at the start of its motion, then move and scale run
    // side by side for half a second. A hide that cuts into a show therefore starts from the full
    // place and size, not from the point reached. After a hide the object stays active at scale
    // zero.
    tweens.MakeSequence()
        .Append(tweens.MoveLocal(placed, fromPosition, 0.0f))
        .Join(tweens.Scale(placed, fromScale, 0.0f))
        .Append(tweens.MoveLocal(placed, toPosition, kCleaningBarMotionSeconds).SetEase(ease))
        .Join(tweens.Scale(placed, toScale, kCleaningBarMotionSeconds).SetEase(ease));
    // The rotation is set once per show and is not part of the sequence, so a camera that moves
    // later does not turn the bar.
    if (show)
        FaceMainCamera(placed, origin.position);
}

void ToiletRoomUI::FaceMainCamera(engine::Transform& bar, const glm::vec3& restingLocalPosition) const {
    VirtualCameraManager* cameras = VirtualCameraManager::Instance();
    engine::Camera* camera = cameras ? cameras->mainCamera() : nullptr;
    if (!camera)
        return;
    // Faced from where the bar comes to rest, not from where its motion starts.
    const glm::vec3 resting =
        bar.parent() ? bar.parent()->TransformPoint(restingLocalPosition) : restingLocalPosition;
    // Points from the camera through the bar, so the bar looks away from the viewer along its +Z.
    // With the camera at (0, 10, -10) and the bar at the origin this is (0, -10, 10).
    const glm::vec3 forward = resting - camera->transform().position();
    // Compares the squared length, so it catches distances under about 1e-6, where normalizing
    // would divide by almost zero and could give a NaN rotation.
    if (glm::dot(forward, forward) < 1e-12f)
        return;
    bar.SetRotation(glm::quatLookAtLH(glm::normalize(forward), camera->transform().up()));
}

void ToiletRoomUI::ShowToiletPaperProgressBar() {
    if (Orvelle::GUI::ProgressBar* bar = m_ToiletPaperProgressBar.Get())
        bar->gameObject().SetActive(true);
}

void ToiletRoomUI::HideToiletPaperProgressBar() {
    if (Orvelle::GUI::ProgressBar* bar = m_ToiletPaperProgressBar.Get())
        bar->gameObject().SetActive(false);
}

engine::Sequence ToiletRoomUI::HidePurchaseRoomProgressBar() {
    Orvelle::GUI::ProgressBar* bar = m_PurchaseRoomProgressBar.Get();
    auto* animator =
        bar ? bar->gameObject().GetComponent<IdleArcade::IAnimator<engine::Sequence>>() : nullptr;
    // The caller gets the animator's own sequence and can append the next phase to it.
    if (animator)
        return animator->Hide();
    // Only a bar that is there but cannot animate is reported; a room with no purchase bar passes
    // quietly.
    if (bar)
        engine::Log::Error("toilet room interface '" + gameObject().name() +
                           "': the purchase bar has no tween animator; it stays where it is");
    // An empty sequence keeps the caller's chain going when there is nothing to animate.
    return engine::Tweens(scene()).MakeSequence();
}
