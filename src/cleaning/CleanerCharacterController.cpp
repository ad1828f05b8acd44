/*
 * Puts a cleaner into its work poses and draws its afterimage copies along behind it. A work call
 * sets an animator trigger, switches the hand tools and then runs the same method on the copies,
 * which are controllers of this same class, so leader and trail match. In the late update the
 * leader moves its copies one smoothing step towards its own position, with no speed kept between
 * frames. OnCreate has to come before the work calls, since it finds the animator they drive.
 */
#include "cleaning/CleanerCharacterController.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace {
// One step of a critically damped spring from rest towards the target (the smoothing of a
// follow camera), which reaches the target in about smoothTime.
glm::vec3 SmoothStepFromRest(const glm::vec3& current, const glm::vec3& target, float smoothTime,
                             float deltaTime) {
    // The lower limit keeps a smoothTime of zero from dividing by zero.
    const float omega = 2.0f / std::max(0.0001f, smoothTime);
    const float x = omega * deltaTime;
    // Approximates exp(-x). The share of the gap left after the step is (1 + x) * decay: a
    // smoothTime of 0.02 and a frame of 0.01 s give omega 100, x 1 and decay 0.368, so about 0.74
    // of the gap remains. A deltaTime of zero gives decay 1 and no movement.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 change = current - target;
    const glm::vec3 velocity = omega * change * deltaTime; // the spring's push from zero velocity
    glm::vec3 next = target + (change + velocity) * decay;
    // Never past the target.
    if (glm::dot(target - current, next - target) > 0.0f)
        next = target;
    return next;
}
} // namespace

void CleanerCharacterController::Reflect(engine::TypeBuilder<CleanerCharacterController>& t) {
    t.Field("smoothTimeMultiplier", &CleanerCharacterController::smoothTimeMultiplier)
        .Field("broom", &CleanerCharacterController::broom)
        .Field("aerosol", &CleanerCharacterController::aerosol)
        .Field("sucker", &CleanerCharacterController::sucker)
        .Field("dustFX", &CleanerCharacterController::dustFX)
        .Field("sprayFX", &CleanerCharacterController::sprayFX)
        .Field("shadowCleanerCharacters", &CleanerCharacterController::shadowCleanerCharacters);
}

void CleanerCharacterController::OnCreate() {
    m_Animator = gameObject().GetComponent<engine::Animator>();
}

// An index past the end gives null just as an unset copy does, so callers can ask for a copy
// without checking the count first.
CleanerCharacterController* CleanerCharacterController::operator[](size_t i) const {
    return i < shadowCleanerCharacters.size() ? shadowCleanerCharacters[i].Get() : nullptr;
}

void CleanerCharacterController::Trigger(std::string_view trigger) {
    if (engine::Animator* animator = m_Animator.Get())
        animator->SetTrigger(trigger);
}

void CleanerCharacterController::HoldTools(bool holdBroom, bool holdAerosol, bool holdSucker) {
    if (engine::GameObject* tool = broom.Get())
        tool->SetActive(holdBroom);
    if (engine::GameObject* tool = aerosol.Get())
        tool->SetActive(holdAerosol);
    if (engine::GameObject* tool = sucker.Get())
        tool->SetActive(holdSucker);
}

// Each copy passes the call on to copies of its own, so the lists must not form a circle, or the
// calls would never end.
template <auto Action> void CleanerCharacterController::OnCopies() {
    for (const engine::Ref<CleanerCharacterController>& copy : shadowCleanerCharacters)
        if (CleanerCharacterController* shadow = copy.Get())
            (shadow->*Action)();
}

void CleanerCharacterController::Sweep() {
    Trigger("Sweep");
    HoldTools(true, false, false);
    if (engine::ParticleSystem* dust = dustFX.Get())
        dust->Play();
    OnCopies<&CleanerCharacterController::Sweep>();
}

void CleanerCharacterController::Spray() {
    Trigger("Spray");
    HoldTools(false, true, false);
    OnCopies<&CleanerCharacterController::Spray>();
}

void CleanerCharacterController::Suck() {
    Trigger("Suck");
    HoldTools(false, false, true);
    OnCopies<&CleanerCharacterController::Suck>();
}

void CleanerCharacterController::Fold() {
    Trigger("Fold");
    HoldTools(false, false, false);
    OnCopies<&CleanerCharacterController::Fold>();
}

void CleanerCharacterController::Idle() {
    Trigger("Idle");
    HoldTools(false, false, false);
    OnCopies<&CleanerCharacterController::Idle>();
}

// Running shares the Idle trigger and differs by the blend value set after it.
void CleanerCharacterController::Run() {
    Trigger("Idle");
    if (engine::Animator* animator = m_Animator.Get())
        animator->SetFloat("MovingBlendKey", 1.0f);
    HoldTools(false, false, false);
}

void CleanerCharacterController::PlaySprayFX() {
    if (engine::ParticleSystem* spray = sprayFX.Get())
        spray->Play();
}

void CleanerCharacterController::OnLateUpdate() {
    const float deltaTime = time().deltaTime;
    const engine::Transform& self = transform();
    const glm::vec3 target = self.position();
    const glm::quat facing = self.rotation();
    for (size_t i = 0; i < shadowCleanerCharacters.size(); ++i) {
        CleanerCharacterController* shadow = shadowCleanerCharacters[i].Get();
        if (!shadow)
            continue;
        engine::Transform& copy = shadow->transform();
        // Counting from i + 1 gives the first copy a lag too: with the multiplier at 0.04, copy 0
        // gets 0.02 s and copy 1 gets 0.04 s.
        const float smoothTime = static_cast<float>(i + 1) * 0.5f * smoothTimeMultiplier;
        // Position lags, but the facing is taken over at once.
        copy.SetPositionAndRotation(SmoothStepFromRest(copy.position(), target, smoothTime, deltaTime),
                                    facing);
    }
}
