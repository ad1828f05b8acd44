/*
 * Turns a customer's events into emoji effects and shows or hides its progress bar. CustomerUI
 * subscribes to the customer when created, and its handlers check the customer's behaviour before
 * passing a show or hide to CustomerEmoji. CustomerEmoji animates the effects with tweens and
 * relies on the local positions recorded in its OnCreate. The bar takes a separate path, through
 * Initialize, ShowProgressUsingToilet and HideProgressUsingToilet.
 */
#include "customers/CustomerUI.h"

#include "camera/VirtualCameraManager.h"
#include "customers/Customer.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenSystem.h"
#include "util/TransformMath.h"

namespace {

engine::Transform* MainCameraTransform() {
    VirtualCameraManager* cameras = VirtualCameraManager::Instance();
    engine::Camera* camera = cameras ? cameras->mainCamera() : nullptr;
    return camera ? &camera->transform() : nullptr;
}

// Lengths up to 1e-6 give the zero vector instead of a division by almost nothing. Callers read
// zero as "no direction": ShowEmoji then leaves out the shift and ShowProgressUsingToilet keeps
// the bar's rotation.
glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : glm::vec3(0.0f);
}

} // namespace

// A kind missing from the dictionary and an entry without an effect both give null, which
// ShowEmoji and HideEmoji take as nothing to do.
engine::ParticleSystem* CustomerEmoji::effect(EmojiType emojiType) const {
    engine::Ref<engine::ParticleSystem> found;
    return m_EmojiFX.TryGetValue(emojiType, found) ? found.Get() : nullptr;
}

glm::vec3 CustomerEmoji::originalPosition(EmojiType emojiType) const {
    const auto it = m_EmojiOriginalPosition.find(emojiType);
    return it == m_EmojiOriginalPosition.end() ? glm::vec3(0.0f) : it->second;
}

// Has to run before the first ShowEmoji, since the tweens move the effects away from these
// positions. A kind without an effect gets no entry, so originalPosition gives zero for it.
void CustomerEmoji::OnCreate() {
    for (const auto& [kind, fx] : m_EmojiFX)
        if (fx)
            m_EmojiOriginalPosition[kind] = fx->transform().localPosition();
}

void CustomerEmoji::ShowEmoji(EmojiType emojiType) {
    engine::ParticleSystem* fx = effect(emojiType);
    if (!fx)
        return;
    engine::Transform& place = fx->transform();
    engine::TweenSystem& tweens = engine::Tweens(scene());
    tweens.KillTweensOf(place);
    if (emojiType == EmojiType::Pooping) {
        engine::Transform* camera = MainCameraTransform();
        const glm::vec3 toEffect =
            camera ? NormalizedOrZero(place.position() - camera->position()) : glm::vec3(0.0f);
        // The stored position is local, and this object's transform turns it into a world
        // position. That matches the MoveLocal in HideEmoji as long as the effect is a direct
        // child of this object.
        place.SetPosition(transform().TransformPoint(originalPosition(emojiType)));
        // toEffect points from the camera to the effect, so subtracting it moves the effect
        // nearer. With the camera at z = 0 and the effect at z = 10, the move ends at z = 9.2.
        // Without a camera toEffect is zero and the effect stays in place.
        tweens.Move(place, place.position() - kTowardsCamera * toEffect, kPopDuration);
    }
    place.SetLocalScale(glm::vec3(0.0f));
    tweens.Scale(place, glm::vec3(1.0f), kPopDuration);
    fx->Play();
}

void CustomerEmoji::HideEmoji(EmojiType emojiType) {
    engine::ParticleSystem* fx = effect(emojiType);
    if (!fx)
        return;
    engine::Transform& place = fx->transform();
    engine::TweenSystem& tweens = engine::Tweens(scene());
    tweens.KillTweensOf(place);
    if (emojiType == EmojiType::Pooping)
        tweens.MoveLocal(place, originalPosition(emojiType), kPopDuration);
    // Stop waits for the scale tween to end, so the effect keeps playing while it shrinks.
    tweens.Scale(place, glm::vec3(0.0f), kPopDuration).OnComplete<&engine::ParticleSystem::Stop>(fx);
}

void CustomerEmoji::Reflect(engine::TypeBuilder<CustomerEmoji>& t) {
    t.Field("m_EmojiFX", &CustomerEmoji::m_EmojiFX);
}

// Without a customer nothing is subscribed and no emoji reacts, but the bar methods still work
// because they don't use m_Customer.
void CustomerUI::OnCreate() {
    Customer* customer = m_Customer.Get();
    if (!customer)
        return;
    customer->onGoToQueueCompleted().Subscribe<&CustomerUI::OnGoToQueueCompleted>(this);
    customer->onGoIntoToiletCompleted().Subscribe<&CustomerUI::OnGoIntoToiletCompleted>(this);
    customer->onGoOutToilet().Subscribe<&CustomerUI::OnGoOutToilet>(this);
}

void CustomerUI::Initialize(RangeVariableReference<float>& progress) {
    Orvelle::GUI::ProgressBar* bar = m_UsingToiletProgressBar.Get();
    if (!bar)
        return;
    bar->Init(progress, 0.0f);
    HideProgressUsingToilet();
}

void CustomerUI::ShowProgressUsingToilet() {
    Orvelle::GUI::ProgressBar* bar = m_UsingToiletProgressBar.Get();
    if (!bar)
        return;
    engine::Transform& place = bar->transform();
    // The bar is turned before it is activated, so it appears already facing along the view. This
    // happens once per show; a camera that moves afterwards is not followed here.
    if (engine::Transform* camera = MainCameraTransform()) {
        const glm::vec3 facing = NormalizedOrZero(place.position() - camera->position());
        if (facing != glm::vec3(0.0f))
            place.SetRotation(Orvelle::Helpers::LookRotation(facing, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    bar->gameObject().SetActive(true);
}

void CustomerUI::HideProgressUsingToilet() {
    if (Orvelle::GUI::ProgressBar* bar = m_UsingToiletProgressBar.Get())
        bar->gameObject().SetActive(false);
}

// The three event handlers ask this afresh each time, so a show is matched by its hide only if the
// behaviour stays the same between the events.
bool CustomerUI::IsShowStomachacheEmoji(const ICustomer& customer) {
    const CustomerBehaviour behaviour = customer.customerBehaviour();
    return behaviour == CustomerBehaviour::Pooping || behaviour == CustomerBehaviour::PoopingAndReading;
}

void CustomerUI::Emoji(EmojiType emojiType, bool show) {
    CustomerEmoji* emoji = m_Emoji.Get();
    if (!emoji)
        return;
    if (show)
        emoji->ShowEmoji(emojiType);
    else
        emoji->HideEmoji(emojiType);
}

void CustomerUI::OnGoToQueueCompleted(ICustomer& customer) {
    if (IsShowStomachacheEmoji(customer))
        Emoji(EmojiType::Stomachache, true);
}

void CustomerUI::OnGoIntoToiletCompleted(ICustomer& customer) {
    if (!IsShowStomachacheEmoji(customer))
        return;
    // The two kinds are separate dictionary entries, so one pops out while the other pops in.
    Emoji(EmojiType::Stomachache, false);
    Emoji(EmojiType::Pooping, true);
}

void CustomerUI::OnGoOutToilet(ICustomer& customer) {
    // Only the pooping effect is left to hide, as the stomach-ache was hidden on the way in.
    if (IsShowStomachacheEmoji(customer))
        Emoji(EmojiType::Pooping, false);
}

void CustomerUI::Reflect(engine::TypeBuilder<CustomerUI>& t) {
    t.Field("m_UsingToiletProgressBar", &CustomerUI::m_UsingToiletProgressBar)
        .Field("m_Emoji", &CustomerUI::m_Emoji)
        .Field("m_Customer", &CustomerUI::m_Customer);
}

void CustomerVFXManager::PlayFlashFX() {
    if (engine::ParticleSystem* flash = flashParticleFX.Get())
        flash->Play();
}

// PlayFlashFX is registered by name along with the field, so it can be called through reflection.
void CustomerVFXManager::Reflect(engine::TypeBuilder<CustomerVFXManager>& t) {
    t.Field("flashParticleFX", &CustomerVFXManager::flashParticleFX)
        .template Method<&CustomerVFXManager::PlayFlashFX>("PlayFlashFX");
}
