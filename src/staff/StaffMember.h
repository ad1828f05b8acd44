#pragma once
// A hired worker: a uniformed character that walks the level by navigation and serves the rooms as
// staff that is not the player. A cleaner hands itself over to a room's cleaning sequence, which
// hides it and plays the room's cleaner but leaves the player, its controls and the camera alone;
// a paper runner carries rolls from the desk on a plain stack in its hands. Where it goes next is
// the StaffManager's decision: the member walks, carries and reports.

#include "core/IStaff.h"
#include "data/PreferenceAsset.h"
#include "engine/animation/Animator.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/navigation/NavMeshAgent.h"
#include "logistics/ToiletPaper.h"
#include "util/ObjectPools.h"

#include <cstdint>
#include <vector>

class StaffMember : public engine::Component, public IStaff {
public:
    enum class Role : int32_t { Cleaner = 0, PaperRunner = 1 };
    using Pool = Orvelle::Optimizations::SceneObjectPoolSO;

    engine::Event<void()>& onCleanToilet() override { return m_onCleanToilet; }
    engine::Event<void()>& onCleanToiletCompleted() override { return m_onCleanToiletCompleted; }
    engine::Event<void(engine::GameObject*)>& onAddToiletPaper() override { return m_onAddToiletPaper; }
    engine::Event<engine::GameObject*()>& onGetToiletPaper() override { return m_onGetToiletPaper; }
    engine::Transform* staffTransform() override { return &transform(); }
    PPrefFloat* cleaningDuration() override { return m_CleaningDuration.Get(); }

    // A cleaning has the member: it vanishes (the room's cleaner works in its place) and stops.
    void OnCleanToilet() override;
    void OnCleanToiletCompleted() override;
    void OnAddToiletPaper(engine::GameObject* toiletPaper) override;
    engine::GameObject* GetToiletPaper() override;

    Role role() const { return m_Role; }
    bool isCleaning() const { return m_Cleaning; }
    int carriedCount() const { return static_cast<int>(m_Carried.size()); }
    int carryCapacity() const { return m_CarryCapacity; }
    bool isFull() const { return carriedCount() >= m_CarryCapacity; }
    // Sets out for a point on the ground; false when the navigation cannot take it there.
    bool WalkTo(const glm::vec3& point);
    void StopWalking();
    // Within `within` metres of the point on the ground.
    bool IsAt(const glm::vec3& point, float within) const;
    // Puts the member at its place without walking (a hire loaded from a save, or a new hire).
    void PlaceAt(const glm::vec3& position);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<StaffMember>& t);

private:
    void PutRollOnStack(engine::GameObject* toiletPaper);
    engine::GameObject* TakeRollFromStack();
    void SetCarryPose() const;

    Role m_Role = Role::Cleaner;
    engine::Ref<PPrefFloat> m_CleaningDuration;
    engine::Ref<engine::GameObject> m_Visual;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::Transform> m_CarryHolder;
    engine::Ref<Pool> m_ToiletPaperPool;
    engine::Ref<Pool> m_ToiletPaperWithoutHingeJointPool;
    int32_t m_CarryCapacity = 4;
    float m_RollSpacing = 0.2f;

    engine::Ref<engine::NavMeshAgent> m_Agent;
    // First the lowest, last the top.
    std::vector<engine::Ref<ToiletPaper>> m_Carried;
    bool m_Cleaning = false;
    bool m_Walking = false;
    bool m_reportedNoPool = false;
    engine::Event<void()> m_onCleanToilet;
    engine::Event<void()> m_onCleanToiletCompleted;
    engine::Event<void(engine::GameObject*)> m_onAddToiletPaper;
    engine::Event<engine::GameObject*()> m_onGetToiletPaper;
};

template <> struct engine::EnumNames<StaffMember::Role> {
    static constexpr std::pair<StaffMember::Role, std::string_view> values[] = {
        {StaffMember::Role::Cleaner, "Cleaner"},
        {StaffMember::Role::PaperRunner, "PaperRunner"},
    };
};
