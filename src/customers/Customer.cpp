/*
 * Drives a visit as a chain of routines in which each stage starts the next. GoToToiletQueue
 * starts two side by side: one walks to the door, the other keeps asking the room. Once the room
 * agrees, GoIntoToilet stops both and starts the use, which ends by calling GoOutToilet. The
 * stages set m_visitState before raising their events, so listeners read the new state. Progress
 * of the use runs through m_Progress, which is handed to the UI and also fades the body. The room
 * is held by reference across the waits, so it must outlive the visit.
 */
#include "customers/Customer.h"

#include "core/Const.h"
#include "core/ObjectHolder.h"
#include "customers/CustomerUI.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Constraints.h"
#include "engine/tween/TweenSystem.h"
#include "flow/CommonRoutine.h"
#include "util/RandomHelper.h"

#include <cmath>

using Tessmark::CommonRoutine;

glm::quat BlendRotation(const glm::quat& from, const glm::quat& to, float factor) {
    // q and -q are one rotation; blending toward the one on the far side turns the long way round
    // and, halfway, through a zero quaternion.
    const glm::quat near = glm::dot(from, to) < 0.0f ? -to : to;
    // A weighted sum of two unit quaternions can be shorter than 1, so it is scaled back to unit
    // length. After the sign choice the dot product is at least 0, and the shortest sum, at dot 0
    // and factor 0.5, still has length 0.707. The fallback therefore serves inputs that are not
    // unit length, such as two zero quaternions.
    const glm::quat blend = from * (1.0f - factor) + near * factor;
    const float length = glm::length(blend);
    return length > 1e-6f ? blend / length : from;
}

// An unset variable counts as 0 rolls, which CustomerManager::FitsRoom accepts for every room.
int Customer::paperConsumeCount() const {
    return m_ToiletPaperConsumeCount ? m_ToiletPaperConsumeCount->Value() : 0;
}

int Customer::paidMoney() const {
    return m_PaidMoney ? m_PaidMoney->Value() : 0;
}

float Customer::usingToiletDuration() const {
    return m_UsingToiletDuration ? m_UsingToiletDuration->Value() : 0.0f;
}

float Customer::movingSpeed() const {
    return m_MovingSpeed ? m_MovingSpeed->Value() : 0.0f;
}

// The agent walks only inside a walk: enabled outside one, the crowd would hold the object where
// the agent was placed and undo every placement by code (the spawn point).
void Customer::OnEnable() {
    if (engine::NavMeshAgent* agent = m_NavigationAgent.Get())
        agent->SetEnabled(false);
}

void Customer::OnStart() {
    StartUp();
}

// Also run by a visit that begins before the engine started the customer, so the visit always finds
// its progress; the second call does nothing.
void Customer::StartUp() {
    // A filled m_Progress doubles as the mark that start-up has run.
    if (m_Progress)
        return;
    // The upper bound is the duration as read here, once; UpdateProgressUsingToilet_CR reads the
    // duration again for how long the use lasts.
    m_progressRange.SetMinValue(0.0f);
    m_progressRange.SetMaxValue(usingToiletDuration());
    m_Progress.emplace(m_progressRange.CreateRangeReference(0.0f));
    // The body's own material is made here, in the frame the customer comes, not later in its visit.
    if (engine::Renderer* body = m_Renderer.Get())
        body->material();
    if (CustomerUI* ui = m_CustomerUI.Get())
        ui->Initialize(*m_Progress);
    engine::GameObject* badge = m_VipCustomerCanvas.Get();
    if (m_CustomerType != CustomerType::Vip || !badge)
        return;
    // The badge follows the customer's position only: it neither turns nor scales with it.
    if (engine::Component* holder = ObjectHolder::Instance())
        badge->transform().SetParent(&holder->transform(), true);
    auto* constraint = badge->GetComponent<engine::PositionConstraint>();
    if (!constraint)
        constraint = &badge->AddComponent<engine::PositionConstraint>();
    // The offset is taken after the source is added and before the constraint is switched on,
    // while the badge still stands where it was placed relative to the customer.
    constraint->AddSource(transform(), 1.0f);
    constraint->KeepCurrentOffset();
    constraint->SetConstraintActive(true);
}

void Customer::OnDestroy() {
    // The subscription is made at the end of the walk to the door, and not for a selfie, so a
    // customer destroyed earlier has nothing to remove.
    if (m_Progress && m_followsProgress)
        m_Progress->onValueChanged.Unsubscribe<&Customer::OnUsingToiletProgressChanged>(this);
    // The badge lives under the object holder, not under the customer.
    if (m_CustomerType == CustomerType::Vip)
        if (engine::GameObject* badge = m_VipCustomerCanvas.Get())
            scene().Destroy(*badge);
}

// A customer without an animator goes through the same visit: the routines wait on time, distance
// and the room, not on an animation.
void Customer::SetTrigger(std::string_view name) {
    if (engine::Animator* animator = m_Animator.Get())
        animator->SetTrigger(name);
}

void Customer::SetMovingBlend(float blend) {
    if (engine::Animator* animator = m_Animator.Get())
        animator->SetFloat(MovingBlendKey, blend);
}

void Customer::SetLerpFactor(float factor) {
    if (engine::Renderer* body = m_Renderer.Get())
        if (engine::Material* own = body->material())
            own->properties().SetFloat(Orvelle::Const::ShaderProperty::Lerp_Factor_ID(), factor);
}

// The cast gives null both for an empty reference and for a component that is no such animator;
// the prop is then left out and the visit goes on.
void Customer::PlayProp(const engine::Ref<engine::Component>& prop, bool show) {
    auto* animator = dynamic_cast<IdleArcade::IAnimator<engine::Sequence>*>(prop.Get());
    if (!animator)
        return;
    engine::Sequence motion = show ? animator->Show() : animator->Hide();
    motion.Play();
}

bool Customer::HasReached(const engine::Transform& destination) const {
    const glm::vec3 offset = destination.position() - transform().position();
    // The comparison is strict and leaves out y: an offset of (0.06, 1.5, 0.07) measures about
    // 0.092 and counts as reached.
    return std::hypot(offset.x, offset.z) < kArrivalDistance;
}

// Runs the fade backwards as the use advances: with a range of 0 to 8 and a value of 2, the factor
// is 0.75, and at the end it is 0.
void Customer::OnUsingToiletProgressChanged(Orvelle::Events::ValueDataChanged<float>) {
    SetLerpFactor(1.0f - m_Progress->inverseLerpValue());
}

engine::Routine Customer::Idle_CR() {
    SetMovingBlend(0.0f);
    co_await engine::NextFrame();
}

engine::Routine Customer::Move_CR(engine::Ref<engine::Transform> destination, float speedCoefficient) {
    engine::NavMeshAgent* agent = m_NavigationAgent.Get();
    // Ending here counts as a finished walk for the caller, which goes on with its next step:
    // without an exit spot the customer still pays.
    if (!destination || !agent) {
        engine::Log::Error("customer '" + gameObject().name() + "': " +
                           (agent ? "a spot it should walk to is missing" : "m_NavigationAgent is not set") +
                           "; it stays where it is");
        co_return;
    }
    // The agent is on from here until arrival; outside that span the turn and the sit tween move
    // the transform themselves.
    agent->SetEnabled(true);
    agent->SetSpeed(movingSpeed() * speedCoefficient);
    agent->SetDestination(destination->position());
    // The coefficient serves as both speed factor and animation blend: 1 on the way in, 0.5 on the
    // way out, where a speed of 3 becomes 1.5.
    SetMovingBlend(speedCoefficient);
    // The reference is tested again at each check, so a spot destroyed during the walk ends it
    // instead of leaving the customer waiting.
    co_await engine::WaitUntil([this, &destination] { return !destination || HasReached(*destination); });
    agent->ResetPath();
    agent->SetEnabled(false);
}

engine::Routine Customer::RotateToward_CR(glm::quat to) {
    // The starting rotation is kept for the whole turn. Blending from the current one would apply
    // each factor on top of the turn already made.
    const glm::quat from = transform().rotation();
    co_await CommonRoutine::LerpFactor(kTurnDuration, [this, from, to](float factor) {
        transform().SetRotation(BlendRotation(from, to, factor));
    });
}

engine::Routine Customer::UpdateProgressUsingToilet_CR() {
    CustomerUI* ui = m_CustomerUI.Get();
    if (ui)
        ui->ShowProgressUsingToilet();
    // Each step sets a value between the bounds: over a duration of 4, factor 0.5 gives 2.
    // Subscribers of the value, the body fade among them, follow from there.
    co_await CommonRoutine::LerpFactor(usingToiletDuration(), [this](float factor) {
        m_Progress->SetValue(m_progressRange.CalcInterpolatedValue(factor));
    });
    // Fetched again because the UI may have been destroyed during the wait.
    if ((ui = m_CustomerUI.Get()))
        ui->HideProgressUsingToilet();
}

engine::Routine Customer::PayToiletFee_CR(IToiletRoom& toiletRoom) {
    toiletRoom.PayToiletFee(*this);
    co_await engine::NextFrame();
}

void Customer::GoToToiletQueue(IToiletRoom& toiletRoom, engine::Transform* destination) {
    StartUp();
    m_visitState = CustomerVisitState::WalkingToDoor;
    m_visitedRoom = &toiletRoom;
    RaiseEventGoToQueue();
    // A behaviour set by SetNextBehaviour holds for one visit. The random draw is an argument of
    // value_or, so it takes place even when its result is not used. Listeners of onGoToQueue have
    // already run and cannot read the new behaviour yet.
    m_Behaviour = m_nextBehaviour.value_or(static_cast<CustomerBehaviour>(
        Orvelle::Helpers::RandomHelper::RandomRange(0, kCustomerBehaviourCount)));
    m_nextBehaviour.reset();
    if (m_Behaviour != CustomerBehaviour::Selfie)
        SetTrigger(WaitingToiletBegin_TriggerKey);
    goToToiletQueueRoutine = StartRoutine(GoToToiletQueue_CR(engine::Ref<engine::Transform>(destination)));
    // The room is asked from the start of the walk, so whether the customer must first stand at
    // the door is for the room to decide.
    waitingToiletRoutine = StartRoutine(WaitingForToiletAvailable_CR(toiletRoom));
}

engine::Routine Customer::GoToToiletQueue_CR(engine::Ref<engine::Transform> destination) {
    co_await Move_CR(destination, 1.0f);
    co_await Idle_CR();
    if (destination)
        co_await RotateToward_CR(destination->rotation());
    if (m_Behaviour != CustomerBehaviour::Selfie) {
        m_Progress->onValueChanged.Subscribe<&Customer::OnUsingToiletProgressChanged>(this);
        m_followsProgress = true;
        // Not awaited, so the completion event goes out while the body is still fading in over 0.2
        // seconds.
        StartRoutine(
            CommonRoutine::LerpFactor(kTurnDuration, [this](float factor) { SetLerpFactor(factor); }));
    }
    RaiseEventGoToQueueCompleted();
}

engine::Routine Customer::WaitingForToiletAvailable_CR(IToiletRoom& toiletRoom) {
    // TryGoIntoToiletRoom is reached only in a check where the room is available; the wait ends
    // when both agree.
    co_await engine::WaitUntil([this, &toiletRoom] {
        return toiletRoom.IsAvailableForCustomer(*this) && toiletRoom.TryGoIntoToiletRoom(*this);
    });
    // Must stay the last step, since GoIntoToilet stops this very routine.
    GoIntoToilet(toiletRoom);
}

void Customer::GoIntoToilet(IToiletRoom& toiletRoom) {
    m_visitState = CustomerVisitState::Using;
    RaiseEventGoIntoToilet();
    // A walk stopped midway skips the end of Move_CR, so the agent stays on until the next
    // completed walk switches it off.
    StopRoutine(goToToiletQueueRoutine);
    StopRoutine(waitingToiletRoutine);
    goIntoToiletRoutine = StartRoutine(GoIntoToilet_CR(toiletRoom));
}

engine::Routine Customer::GoIntoToilet_CR(IToiletRoom& toiletRoom) {
    toiletRoom.OnUsingToilet(*this);
    switch (m_Behaviour) {
    case CustomerBehaviour::Pooping:
        co_await UsingToiletPooping_CR(toiletRoom, false);
        break;
    case CustomerBehaviour::PoopingAndReading:
        co_await UsingToiletPooping_CR(toiletRoom, true);
        break;
    case CustomerBehaviour::Selfie:
        co_await UsingToiletSelfie_CR(toiletRoom);
        break;
    // Any other value gets a plain use, with progress but no pose or prop.
    default:
        co_await UsingToilet_CR(toiletRoom);
        break;
    }
    toiletRoom.OnUsingToiletCompleted(*this);
    // Must stay the last step: GoOutToilet stops the routine that is running here.
    GoOutToilet(toiletRoom);
}

engine::Routine Customer::TakeSpot_CR(engine::Transform* spot) {
    engine::Ref<engine::Transform> target(spot);
    co_await Move_CR(target, 1.0f);
    // A spot lost during the walk skips the turn, but the event below is still raised.
    if (target)
        co_await RotateToward_CR(target->rotation());
    RaiseEventGoIntoToiletCompleted();
}

engine::Routine Customer::UsingToiletPooping_CR(IToiletRoom& toiletRoom, bool reading) {
    co_await TakeSpot_CR(toiletRoom.customerPoopingTransform());
    engine::TweenSystem& tweens = engine::Tweens(scene());
    SetTrigger(WaitingToiletCompleted_TriggerKey);
    SetTrigger(reading ? PoopingReadingBegin_TriggerKey : PoopingBegin_TriggerKey);
    tweens.MoveAxis(transform(), 1, kSitHeight, kSitDuration);
    if (reading)
        PlayProp(newspaper, true);
    // Shorter than the 0.25 seconds of the sit tween, so progress starts while the last 0.05
    // seconds of it still run.
    co_await engine::WaitForSeconds(0.2f);
    co_await UpdateProgressUsingToilet_CR();
    SetTrigger(reading ? PoopingReadingCompleted_TriggerKey : PoopingCompleted_TriggerKey);
    // Goes down to 0, not to the height held before sitting, so the floor is taken to be at 0 on
    // this axis.
    tweens.MoveAxis(transform(), 1, 0.0f, kSitDuration);
    if (reading)
        PlayProp(newspaper, false);
    // Equal to kSitDuration, so the customer is down again before the next walk switches the agent
    // on. Change the two together.
    co_await engine::WaitForSeconds(0.25f);
}

engine::Routine Customer::UsingToiletSelfie_CR(IToiletRoom& toiletRoom) {
    co_await TakeSpot_CR(toiletRoom.customerSelfieTransform());
    SetTrigger(WaitingToiletCompleted_TriggerKey);
    SetTrigger(SelfieBegin_TriggerKey);
    PlayProp(mobilePhone, true);
    co_await engine::WaitForSeconds(0.2f);
    co_await UpdateProgressUsingToilet_CR();
    co_await engine::WaitForSeconds(0.1f);
    SetTrigger(SelfieCompleted_TriggerKey);
    PlayProp(mobilePhone, false);
}

engine::Routine Customer::UsingToilet_CR(IToiletRoom& toiletRoom) {
    co_await TakeSpot_CR(toiletRoom.customerDestinationEnterTransform());
    co_await Idle_CR();
    co_await UpdateProgressUsingToilet_CR();
}

void Customer::GoOutToilet(IToiletRoom& toiletRoom) {
    m_visitState = CustomerVisitState::Leaving;
    RaiseEventGoOutToilet();
    StopRoutine(goIntoToiletRoutine);
    goOutToiletRoutine = StartRoutine(GoOutToilet_CR(toiletRoom));
}

engine::Routine Customer::GoOutToilet_CR(IToiletRoom& toiletRoom) {
    // The order matters: the fee is paid at the exit spot, before the walk back, and the last
    // event is raised after that walk has ended.
    co_await Move_CR(engine::Ref<engine::Transform>(toiletRoom.customerDestinationExitTransform()), 0.5f);
    co_await PayToiletFee_CR(toiletRoom);
    co_await Move_CR(m_customerSpawnTransform, 0.5f);
    co_await Idle_CR();
    RaiseEventBackToSpawnPoint();
}

void Customer::Reflect(engine::TypeBuilder<Customer>& t) {
    // Lists the fields set from outside. The state of a visit is left out, including the spawn
    // transform, which CustomerManager sets for each customer it sends.
    t.Field("newspaper", &Customer::newspaper)
        .Field("mobilePhone", &Customer::mobilePhone)
        .Field("m_CustomerType", &Customer::m_CustomerType)
        .Field("m_VipCustomerCanvas", &Customer::m_VipCustomerCanvas)
        .Field("m_Renderer", &Customer::m_Renderer)
        .Field("m_NavigationAgent", &Customer::m_NavigationAgent)
        .Field("m_Animator", &Customer::m_Animator)
        .Field("m_MovingSpeed", &Customer::m_MovingSpeed)
        .Field("m_ToiletPaperConsumeCount", &Customer::m_ToiletPaperConsumeCount)
        .Field("m_UsingToiletDuration", &Customer::m_UsingToiletDuration)
        .Field("m_PaidMoney", &Customer::m_PaidMoney)
        .Field("m_CustomerUI", &Customer::m_CustomerUI);
}
