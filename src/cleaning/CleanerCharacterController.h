#pragma once
// A cleaner character, or one of the copies that trail it: puts the work animation and the matching
// tool in its hands, and each frame draws its copies after it, each lagging more than the one before,
// so a dash leaves an afterimage trail.

#include "engine/animation/Animator.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

#include <cstddef>
#include <string_view>
#include <vector>

class CleanerCharacterController : public engine::Component {
public:
    float smoothTimeMultiplier = 0.04f;

    // Each sets the animation and tool here and then on every copy, except Run, which is the
    // main cleaner's own.
    void Sweep();
    void Spray();
    void Suck();
    void Fold();
    void Idle();
    void Run();
    void PlaySprayFX();

    const std::vector<engine::Ref<CleanerCharacterController>>& GetShadowCleanerCharacters() const {
        return shadowCleanerCharacters;
    }
    // Trailing copy i, or null when there is no such copy.
    CleanerCharacterController* operator[](size_t i) const;
    engine::Animator* animator() const { return m_Animator.Get(); }
    engine::GameObject* broomObject() const { return broom.Get(); }
    engine::GameObject* aerosolObject() const { return aerosol.Get(); }
    engine::GameObject* suckerObject() const { return sucker.Get(); }

    void OnCreate() override;
    // After the frame's dashes, so the copies trail where the cleaner is now.
    void OnLateUpdate() override;

    static void Reflect(engine::TypeBuilder<CleanerCharacterController>& t);

private:
    void Trigger(std::string_view trigger);
    void HoldTools(bool holdBroom, bool holdAerosol, bool holdSucker);
    template <auto Action> void OnCopies();

    engine::Ref<engine::GameObject> broom;
    engine::Ref<engine::GameObject> aerosol;
    engine::Ref<engine::GameObject> sucker;
    engine::Ref<engine::ParticleSystem> dustFX;
    engine::Ref<engine::ParticleSystem> sprayFX;
    std::vector<engine::Ref<CleanerCharacterController>> shadowCleanerCharacters;
    engine::Ref<engine::Animator> m_Animator;
};
