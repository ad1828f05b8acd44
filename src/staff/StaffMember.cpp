/*
 * Moves one worker by navigation agent, animates it, and keeps the rolls it carries as a stack.
 * Rolls come and go through the staff events: the public calls invoke an event, and the member's
 * own handlers, subscribed while it is enabled, do the stacking and unstacking. During a cleaning
 * the agent is off and the visual hidden, and walking is refused until the completion call
 * restores both.
 */
#include "staff/StaffMember.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {
// Starting capacity of the stack's list; the real limit is m_CarryCapacity.
constexpr size_t kExpectedCarry = 16;
constexpr glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);
constexpr std::string_view kCarryTrigger = "Carry";
constexpr std::string_view kIdleTrigger = "Idle";
constexpr std::string_view kMovingBlendKey = "MovingBlendKey";

// A null body is accepted, so a roll without one can be stacked too.
void SetKinematic(engine::Rigidbody* body) {
    if (body)
        body->SetIsKinematic(true, engine::CollisionDetectionMode::ContinuousSpeculative);
}
} // namespace

void StaffMember::Reflect(engine::TypeBuilder<StaffMember>& t) {
    t.Field("m_Role", &StaffMember::m_Role)
        .Field("m_CleaningDuration", &StaffMember::m_CleaningDuration)
        .Field("m_Visual", &StaffMember::m_Visual)
        .Field("m_Animator", &StaffMember::m_Animator)
        .Field("m_CarryHolder", &StaffMember::m_CarryHolder)
        .Field("m_ToiletPaperPool", &StaffMember::m_ToiletPaperPool)
        .Field("m_ToiletPaperWithoutHingeJointPool", &StaffMember::m_ToiletPaperWithoutHingeJointPool)
        .Field("m_CarryCapacity", &StaffMember::m_CarryCapacity)
        .Field("m_RollSpacing", &StaffMember::m_RollSpacing);
}

void StaffMember::OnCreate() {
    m_Agent = gameObject().GetComponent<engine::NavMeshAgent>();
    m_Carried.reserve(kExpectedCarry);
    // With a capacity of 0 an empty-handed member would already count as full, since 0 >= 0, and
    // the runner would not go to fetch paper.
    if (m_CarryCapacity < 1) {
        engine::Log::Error("staff member '" + gameObject().name() + "': the carry capacity " +
                           std::to_string(m_CarryCapacity) + " is below 1; it carries 1 roll");
        m_CarryCapacity = 1;
    }
}

// The member carries for itself, as the player's stack does for the player.
void StaffMember::OnEnable() {
    m_onAddToiletPaper.Subscribe<&StaffMember::PutRollOnStack>(this);
    m_onGetToiletPaper.Subscribe<&StaffMember::TakeRollFromStack>(this);
}

void StaffMember::OnDisable() {
    m_onAddToiletPaper.Unsubscribe<&StaffMember::PutRollOnStack>(this);
    m_onGetToiletPaper.Unsubscribe<&StaffMember::TakeRollFromStack>(this);
    // Clears the path and the walking blend, so the member does not come back still marked as
    // walking.
    StopWalking();
}

// May be called again while walking, which just changes the destination. It is refused during a
// cleaning, because enabling the agent here would interfere with the sequence that moves the
// member.
bool StaffMember::WalkTo(const glm::vec3& point) {
    engine::NavMeshAgent* agent = m_Agent.Get();
    if (!agent || m_Cleaning)
        return false;
    if (!agent->enabled())
        agent->SetEnabled(true);
    if (!agent->SetDestination(point))
        return false;
    // The blend is set on the change from standing to walking. m_Walking then stays true, even
    // after arrival, until StopWalking is called.
    if (!m_Walking)
        if (engine::Animator* animator = m_Animator.Get())
            animator->SetFloat(kMovingBlendKey, 1.0f);
    m_Walking = true;
    return true;
}

void StaffMember::StopWalking() {
    // The path is reset on an enabled agent alone; the blend and the flag are cleared either way.
    if (engine::NavMeshAgent* agent = m_Agent.Get(); agent && agent->enabled())
        agent->ResetPath();
    if (m_Walking)
        if (engine::Animator* animator = m_Animator.Get())
            animator->SetFloat(kMovingBlendKey, 0.0f);
    m_Walking = false;
}

bool StaffMember::IsAt(const glm::vec3& point, float within) const {
    glm::vec3 away = point - transform().position();
    away.y = 0.0f;
    // Compares squares to avoid a root: with within at 0.35 the limit is 0.1225, so a point 0.3
    // away (0.09) counts as reached.
    return glm::dot(away, away) <= within * within;
}

void StaffMember::PlaceAt(const glm::vec3& position) {
    StopWalking();
    transform().SetPosition(position);
    // The agent keeps a position of its own, so it is warped along with the transform.
    if (engine::NavMeshAgent* agent = m_Agent.Get(); agent && agent->enabled())
        agent->Warp(position);
}

void StaffMember::OnCleanToilet() {
    // Has to come before the agent is disabled below, since StopWalking leaves the path of a
    // disabled agent untouched.
    StopWalking();
    m_Cleaning = true;
    // The agent would pull the member back to where it stood while the sequence moves it.
    if (engine::NavMeshAgent* agent = m_Agent.Get())
        agent->SetEnabled(false);
    if (engine::GameObject* visual = m_Visual.Get())
        visual->SetActive(false);
    m_onCleanToilet.Invoke();
}

void StaffMember::OnCleanToiletCompleted() {
    // Cleared before the event at the end, so a listener can already send the member walking.
    m_Cleaning = false;
    if (engine::GameObject* visual = m_Visual.Get())
        visual->SetActive(true);
    if (engine::NavMeshAgent* agent = m_Agent.Get()) {
        agent->SetEnabled(true);
        // The agent resumes from where the sequence left the member, not from where it was
        // switched off.
        agent->Warp(transform().position());
    }
    m_onCleanToiletCompleted.Invoke();
}

void StaffMember::OnAddToiletPaper(engine::GameObject* toiletPaper) {
    m_onAddToiletPaper.Invoke(toiletPaper);
}

// Turns a roll into the top of the carried pile. A null roll is ignored, and one that cannot be
// stacked is returned to the pool instead of being left loose in the level.
void StaffMember::PutRollOnStack(engine::GameObject* toiletPaper) {
    if (!toiletPaper)
        return;
    ToiletPaper* paper = toiletPaper->GetComponent<ToiletPaper>();
    engine::Transform* holder = m_CarryHolder.Get();
    if (!paper || !holder) {
        engine::Log::Error("staff member '" + gameObject().name() + "': " +
                           (paper ? "no carry holder is set" : "a roll without a ToiletPaper component") +
                           "; the roll goes back to its pool");
        if (Pool* pool = m_ToiletPaperPool.Get())
            pool->Release(engine::Ref<engine::GameObject>(toiletPaper));
        return;
    }
    // Carried rolls ride as one rigid pile: unhinged and moved by the holder, not by physics.
    if (engine::HingeJoint* joint = paper->hingeJoint())
        joint->SetConnectedBody(nullptr);
    SetKinematic(paper->rigidbody());
    toiletPaper->transform().SetParent(holder, false);
    // The height comes from the count before this roll is added: with a spacing of 0.2, the first
    // roll sits at 0 and the third at 0.4. Adding it to the list first would leave a gap at the
    // bottom.
    toiletPaper->transform().SetLocalPose(
        glm::vec3(0.0f, m_RollSpacing * static_cast<float>(m_Carried.size()), 0.0f), kIdentity,
        glm::vec3(1.0f));
    m_Carried.emplace_back(paper);
    SetCarryPose();
}

engine::GameObject* StaffMember::GetToiletPaper() {
    return m_onGetToiletPaper.Invoke();
}

engine::GameObject* StaffMember::TakeRollFromStack() {
    // Rolls destroyed while carried leave empty references; those on top are dropped so that a
    // real roll is taken.
    while (!m_Carried.empty() && !m_Carried.back())
        m_Carried.pop_back();
    if (m_Carried.empty())
        return nullptr;
    ToiletPaper* paper = m_Carried.back().Get();
    m_Carried.pop_back();
    // Runs after the roll is removed, so taking the last one switches the pose to idle.
    SetCarryPose();
    Pool* plainPool = m_ToiletPaperWithoutHingeJointPool.Get();
    Pool* pool = m_ToiletPaperPool.Get();
    if (!plainPool || !pool) {
        // Logged once per member, as a delivering runner may ask many times.
        if (!m_reportedNoPool)
            engine::Log::Error("staff member '" + gameObject().name() +
                               "': a paper pool is not set; the rolls it carries cannot be handed over");
        m_reportedNoPool = true;
        return nullptr;
    }
    // The room keeps plain rolls; the carried one goes back to the desk's pool.
    engine::Ref<engine::GameObject> plain = plainPool->Get();
    // The plain roll appears where the carried one was, so the position is read before that one
    // goes back to its pool.
    if (plain)
        plain->transform().SetPositionAndRotation(paper->transform().position(), kIdentity);
    pool->Release(engine::Ref<engine::GameObject>(&paper->gameObject()));
    return plain.Get();
}

// Picks the pose from the list as it stands, so callers change m_Carried first.
void StaffMember::SetCarryPose() const {
    if (engine::Animator* animator = m_Animator.Get())
        animator->SetTrigger(m_Carried.empty() ? kIdleTrigger : kCarryTrigger);
}
