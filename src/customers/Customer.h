#pragma once
// One customer's visit to one room: walk to the door, wait until the room lets it in, use the
// toilet in one of three behaviours, walk to the exit point, pay, walk back to the spawn point. The
// visit runs as routines; the rest of the game follows it through the customer's events.
//
// Walking ends when the customer stands within 0.1 of the spot, measured on the floor: the height
// the navigation mesh adds never counts. Turning toward a spot takes the shorter way.
// Each customer keeps a private use-progress range, so customers with different durations never
// share bounds.

#include "core/ICustomer.h"
#include "core/IToiletRoom.h"
#include "data/RangeVariable.h"
#include "data/Variable.h"
#include "engine/animation/Animator.h"
#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/Renderer.h"
#include "engine/routines/Routine.h"
#include "ui/TweeningAnimators.h"

#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string_view>

class CustomerUI;

enum class CustomerType { Normal = 0, Vip = 1 };

// Where one visit stands, as its events mark it.
enum class CustomerVisitState { Held, WalkingToDoor, Waiting, Using, Leaving, Gone };

template <> struct engine::EnumNames<CustomerType> {
    static constexpr std::pair<CustomerType, std::string_view> values[] = {
        {CustomerType::Normal, "Normal"},
        {CustomerType::Vip, "Vip"},
    };
};

template <> struct engine::EnumNames<CustomerVisitState> {
    static constexpr std::pair<CustomerVisitState, std::string_view> values[] = {
        {CustomerVisitState::Held, "Held"},       {CustomerVisitState::WalkingToDoor, "WalkingToDoor"},
        {CustomerVisitState::Waiting, "Waiting"}, {CustomerVisitState::Using, "Using"},
        {CustomerVisitState::Leaving, "Leaving"}, {CustomerVisitState::Gone, "Gone"},
    };
};

// The rotation `factor` of the way from `from` to `to`, along the shorter arc; `from` when the
// blend has no length.
glm::quat BlendRotation(const glm::quat& from, const glm::quat& to, float factor);

class Customer : public engine::Component, public ICustomer {
public:
    static constexpr std::string_view MovingBlendKey = "OriginalMovingBlendKey";
    static constexpr std::string_view PoopingBegin_TriggerKey = "PoopingBegin";
    static constexpr std::string_view PoopingCompleted_TriggerKey = "PoopingCompleted";
    static constexpr std::string_view PoopingReadingBegin_TriggerKey = "PoopingReadingBegin";
    static constexpr std::string_view PoopingReadingCompleted_TriggerKey = "PoopingReadingCompleted";
    static constexpr std::string_view SelfieBegin_TriggerKey = "SelfieBegin";
    static constexpr std::string_view SelfieCompleted_TriggerKey = "SelfieCompleted";
    static constexpr std::string_view WaitingToiletBegin_TriggerKey = "WaitingToiletBegin";
    static constexpr std::string_view WaitingToiletCompleted_TriggerKey = "WaitingToiletCompleted";

    // Within this, horizontally, of a spot the customer has reached it.
    static constexpr float kArrivalDistance = 0.1f;
    static constexpr float kTurnDuration = 0.2f;
    static constexpr float kSitHeight = 0.5f;
    static constexpr float kSitDuration = 0.25f;

    CustomerEvent& onGoToQueue() override { return m_onGoToQueue; }
    CustomerEvent& onGoToQueueCompleted() { return m_onGoToQueueCompleted; }
    CustomerEvent& onGoIntoToilet() override { return m_onGoIntoToilet; }
    CustomerEvent& onGoIntoToiletCompleted() { return m_onGoIntoToiletCompleted; }
    CustomerEvent& onGoOutToilet() override { return m_onGoOutToilet; }
    CustomerEvent& onBackToSpawnPoint() override { return m_onBackToSpawnPoint; }

    int paperConsumeCount() const override;
    int paidMoney() const override;
    CustomerBehaviour customerBehaviour() const override { return m_Behaviour; }
    engine::Transform* customerTransform() override { return &transform(); }
    engine::Transform* customerSpawnTransform() override { return m_customerSpawnTransform.Get(); }
    void SetCustomerSpawnTransform(engine::Transform* spawn) override { m_customerSpawnTransform = spawn; }

    void GoToToiletQueue(IToiletRoom& toiletRoom, engine::Transform* destination) override;
    void GoIntoToilet(IToiletRoom& toiletRoom) override;
    void GoOutToilet(IToiletRoom& toiletRoom) override;

    bool DrawVipCustomerProperties() const { return m_CustomerType == CustomerType::Vip; }
    CustomerType customerType() const { return m_CustomerType; }
    CustomerVisitState visitState() const { return m_visitState; }
    // The room of this visit; null while the provider holds the customer.
    IToiletRoom* visitedRoom() const { return m_visitedRoom; }
    engine::GameObject* vipCustomerCanvas() const { return m_VipCustomerCanvas.Get(); }
    float usingToiletDuration() const;
    float movingSpeed() const;
    const RangeVariableReference<float>& progress() const { return *m_Progress; }
    engine::Renderer* bodyRenderer() const { return m_Renderer.Get(); }
    engine::Animator* animator() const { return m_Animator.Get(); }
    CustomerUI* customerUI() const { return m_CustomerUI.Get(); }
    // Chooses the behaviour of the coming visit instead of drawing it (tests, scripted scenes).
    void SetNextBehaviour(CustomerBehaviour behaviour) { m_nextBehaviour = behaviour; }

    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<Customer>& t);

private:
    void StartUp();
    void RaiseEventGoToQueue() { m_onGoToQueue.Invoke(*this); }
    void RaiseEventGoToQueueCompleted() {
        m_visitState = CustomerVisitState::Waiting;
        m_onGoToQueueCompleted.Invoke(*this);
    }
    void RaiseEventGoIntoToilet() { m_onGoIntoToilet.Invoke(*this); }
    void RaiseEventGoIntoToiletCompleted() { m_onGoIntoToiletCompleted.Invoke(*this); }
    void RaiseEventGoOutToilet() { m_onGoOutToilet.Invoke(*this); }
    void RaiseEventBackToSpawnPoint() {
        m_visitState = CustomerVisitState::Gone;
        m_onBackToSpawnPoint.Invoke(*this);
    }
    void OnUsingToiletProgressChanged(Orvelle::Events::ValueDataChanged<float> data);
    void SetLerpFactor(float factor);
    void SetTrigger(std::string_view name);
    void SetMovingBlend(float blend);
    void PlayProp(const engine::Ref<engine::Component>& prop, bool show);
    bool HasReached(const engine::Transform& destination) const;

    engine::Routine Idle_CR();
    engine::Routine Move_CR(engine::Ref<engine::Transform> destination, float speedCoefficient);
    engine::Routine RotateToward_CR(glm::quat to);
    engine::Routine UpdateProgressUsingToilet_CR();
    engine::Routine PayToiletFee_CR(IToiletRoom& toiletRoom);
    engine::Routine UsingToilet_CR(IToiletRoom& toiletRoom);
    engine::Routine UsingToiletPooping_CR(IToiletRoom& toiletRoom, bool reading);
    engine::Routine UsingToiletSelfie_CR(IToiletRoom& toiletRoom);
    engine::Routine GoToToiletQueue_CR(engine::Ref<engine::Transform> destination);
    engine::Routine GoIntoToilet_CR(IToiletRoom& toiletRoom);
    engine::Routine GoOutToilet_CR(IToiletRoom& toiletRoom);
    engine::Routine WaitingForToiletAvailable_CR(IToiletRoom& toiletRoom);
    // Walks to the spot and faces it, then raises onGoIntoToiletCompleted.
    engine::Routine TakeSpot_CR(engine::Transform* spot);

    CustomerEvent m_onGoToQueue, m_onGoToQueueCompleted, m_onGoIntoToilet, m_onGoIntoToiletCompleted,
        m_onGoOutToilet, m_onBackToSpawnPoint;

    engine::Ref<engine::Component> newspaper;   // an IAnimator<Sequence>
    engine::Ref<engine::Component> mobilePhone; // an IAnimator<Sequence>
    CustomerType m_CustomerType = CustomerType::Normal;
    engine::Ref<engine::GameObject> m_VipCustomerCanvas;
    engine::Ref<engine::Renderer> m_Renderer;
    engine::Ref<engine::NavMeshAgent> m_NavigationAgent;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<FloatVariable> m_MovingSpeed;
    engine::Ref<IntVariable> m_ToiletPaperConsumeCount;
    engine::Ref<FloatVariable> m_UsingToiletDuration;
    engine::Ref<IntVariable> m_PaidMoney;
    engine::Ref<CustomerUI> m_CustomerUI;

    CustomerBehaviour m_Behaviour = CustomerBehaviour::Pooping;
    std::optional<CustomerBehaviour> m_nextBehaviour;
    RangeFloatVariable m_progressRange;
    std::optional<RangeVariableReference<float>> m_Progress;
    engine::RoutineHandle waitingToiletRoutine;
    engine::RoutineHandle goToToiletQueueRoutine;
    engine::RoutineHandle goIntoToiletRoutine;
    engine::RoutineHandle goOutToiletRoutine;
    engine::Ref<engine::Transform> m_customerSpawnTransform;
    bool m_followsProgress = false;
    CustomerVisitState m_visitState = CustomerVisitState::Held;
    IToiletRoom* m_visitedRoom = nullptr;
};
