/*
 * Keeps the rolls the player carries as a stack, bottom roll first, and moves them in and out on
 * the player's events. A new roll is pushed at once but jumps to its place as a kinematic body; on
 * landing it becomes dynamic and joins a chain of hinges that starts at the anchor body. Taking a
 * roll pops the top one back into its pool and hands out a plain roll in its place. Cleaning a
 * toilet shrinks the whole stack under a temporary holder and grows it back afterwards.
 * RecalculateHingeJointConnectedBody rebuilds the chain after a landing, a removal and a cleaning.
 */
#include "logistics/PlayerToiletPaperStackManager.h"

#include "core/GameReference.h"
#include "core/IToiletRoom.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"
#include "logistics/ToiletPaperDesk.h"
#include "player/Player.h"

namespace {
// Only a reservation made in OnCreate, not a limit: a taller stack makes the vector grow.
constexpr size_t kExpectedStackHeight = 64;
// Where each roll's hinge meets the body below: under the anchor for the lowest, on top of the
// roll below for every other.
constexpr glm::vec3 kLowestConnectedAnchor(0.0f, -0.1f, 0.0f);
constexpr glm::vec3 kConnectedAnchor(0.0f, 0.2f, 0.0f);
constexpr glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Kinematic while tweens or a holder move the roll, dynamic while its hinge does. The collision
// mode changes in the same call, so the two settings stay paired. A roll without a body is
// ignored.
void SetCarried(engine::Rigidbody* body, bool kinematic) {
    if (!body)
        return;
    body->SetIsKinematic(kinematic, kinematic ? engine::CollisionDetectionMode::ContinuousSpeculative
                                              : engine::CollisionDetectionMode::Discrete);
}
} // namespace

void PlayerToiletPaperStackManager::Reflect(engine::TypeBuilder<PlayerToiletPaperStackManager>& t) {
    t.Field("m_ToiletPaperHolder", &PlayerToiletPaperStackManager::m_ToiletPaperHolder)
        .Field("m_ToiletPaperHolderTemporary", &PlayerToiletPaperStackManager::m_ToiletPaperHolderTemporary)
        .Field("m_ToiletPaperAnchoredRb", &PlayerToiletPaperStackManager::m_ToiletPaperAnchoredRb)
        .Field("m_ToiletPaperPool", &PlayerToiletPaperStackManager::m_ToiletPaperPool)
        .Field("m_ToiletPaperWithoutHingeJointPool",
               &PlayerToiletPaperStackManager::m_ToiletPaperWithoutHingeJointPool)
        .Field("m_FillingToiletPaperDuration", &PlayerToiletPaperStackManager::m_FillingToiletPaperDuration)
        .Field("m_TakingToiletPaperAnimationConfig",
               &PlayerToiletPaperStackManager::m_TakingToiletPaperAnimationConfig)
        .Field("m_ToiletPaperStackSpacing", &PlayerToiletPaperStackManager::m_ToiletPaperStackSpacing)
        .Field("m_ToiletPaperRotateRange", &PlayerToiletPaperStackManager::m_ToiletPaperRotateRange)
        .Field("m_Player", &PlayerToiletPaperStackManager::m_Player);
}

IStaff* PlayerToiletPaperStackManager::staff() const {
    return m_Player.Get();
}

// Counts from the bottom, 0 being the lowest roll. Null means either an index outside the stack or
// an entry whose roll no longer exists.
ToiletPaper* PlayerToiletPaperStackManager::rollAt(int k) const {
    if (k < 0 || k >= count())
        return nullptr;
    return m_ToiletPaperStack[static_cast<size_t>(k)].paper.Get();
}

// Serves as a world offset when a jump is aimed and as a local offset of the roll below when the
// roll lands. Without the variable it is zero, which puts rolls on top of each other.
glm::vec3 PlayerToiletPaperStackManager::spacing() const {
    return m_ToiletPaperStackSpacing ? m_ToiletPaperStackSpacing->Value() : glm::vec3(0.0f);
}

// Each kind of problem passes its own flag, so a fault that repeats with every roll is logged once
// without hiding the other kinds.
void PlayerToiletPaperStackManager::ReportOnce(bool& reported, const std::string& problem) const {
    if (reported)
        return;
    reported = true;
    engine::Log::Error("paper stack on '" + gameObject().name() + "': " + problem);
}

void PlayerToiletPaperStackManager::SetTrigger(std::string_view trigger) const {
    if (const Player* player = m_Player.Get())
        if (engine::Animator* animator = player->animator())
            animator->SetTrigger(trigger);
}

// The two cleaning events stay subscribed from creation to destruction, unlike those in OnEnable.
// A stack shrunk before this component is disabled can therefore still be restored when the
// cleaning ends.
void PlayerToiletPaperStackManager::OnCreate() {
    m_ToiletPaperStack.reserve(kExpectedStackHeight);
    if (Player* player = m_Player.Get()) {
        player->onCleanToilet().Subscribe<&PlayerToiletPaperStackManager::OnCleanToilet>(this);
        player->onCleanToiletCompleted().Subscribe<&PlayerToiletPaperStackManager::OnCleanToiletCompleted>(
            this);
    }
}

void PlayerToiletPaperStackManager::OnDestroy() {
    if (Player* player = m_Player.Get()) {
        player->onCleanToilet().Unsubscribe<&PlayerToiletPaperStackManager::OnCleanToilet>(this);
        player->onCleanToiletCompleted().Unsubscribe<&PlayerToiletPaperStackManager::OnCleanToiletCompleted>(
            this);
    }
}

// Rolls stay on the stack through a disable, so the carry animation is asked for again here;
// otherwise it would wait for the next roll to be added.
void PlayerToiletPaperStackManager::OnEnable() {
    if (!m_ToiletPaperStack.empty())
        SetTrigger(Player::CarryTrigger_Key);
    Player* player = m_Player.Get();
    if (!player)
        return;
    player->onAddToiletPaper().Subscribe<&PlayerToiletPaperStackManager::OnAddToiletPaper>(this);
    player->onGetToiletPaper().Subscribe<&PlayerToiletPaperStackManager::OnGetToiletPaper>(this);
    player->onEnterToiletPaperDesk().Subscribe<&PlayerToiletPaperStackManager::OnEnterToiletPaperDesk>(this);
    player->onExitToiletPaperDesk().Subscribe<&PlayerToiletPaperStackManager::OnExitToiletPaperDesk>(this);
    player->onStayToiletRoomFillingArea()
        .Subscribe<&PlayerToiletPaperStackManager::OnStayToiletRoomFillingArea>(this);
}

void PlayerToiletPaperStackManager::OnDisable() {
    Player* player = m_Player.Get();
    if (!player)
        return;
    player->onAddToiletPaper().Unsubscribe<&PlayerToiletPaperStackManager::OnAddToiletPaper>(this);
    player->onGetToiletPaper().Unsubscribe<&PlayerToiletPaperStackManager::OnGetToiletPaper>(this);
    player->onEnterToiletPaperDesk().Unsubscribe<&PlayerToiletPaperStackManager::OnEnterToiletPaperDesk>(
        this);
    player->onExitToiletPaperDesk().Unsubscribe<&PlayerToiletPaperStackManager::OnExitToiletPaperDesk>(this);
    player->onStayToiletRoomFillingArea()
        .Unsubscribe<&PlayerToiletPaperStackManager::OnStayToiletRoomFillingArea>(this);
}

// The collider may belong to a child of the desk, so the desk is looked for up through its
// parents. The exit handler does the same.
void PlayerToiletPaperStackManager::OnEnterToiletPaperDesk(engine::Collider& collider) {
    ToiletPaperDesk* desk = collider.gameObject().GetComponentInParent<ToiletPaperDesk>(true);
    if (desk && m_Player)
        desk->EnterToiletPaperDeskArea(*m_Player);
}

void PlayerToiletPaperStackManager::OnExitToiletPaperDesk(engine::Collider& collider) {
    ToiletPaperDesk* desk = collider.gameObject().GetComponentInParent<ToiletPaperDesk>(true);
    if (desk && m_Player)
        desk->ExitToiletPaperDeskArea(*m_Player);
}

// Called repeatedly while the player stands in the area, so fills are spaced by the configured
// duration. With 0.2 seconds and a fill at 10.0, a call at 10.1 is ignored and one at 10.25 fills;
// the next can come from 10.45. Without the variable the interval is 0.
void PlayerToiletPaperStackManager::OnStayToiletRoomFillingArea(engine::Collider& collider) {
    if (m_ToiletPaperStack.empty() || !m_Player)
        return;
    const double now = time().time;
    const float interval = m_FillingToiletPaperDuration ? m_FillingToiletPaperDuration->Value() : 0.0f;
    if (now < previousTimeSinceFillPaper + interval)
        return;
    if (IToiletRoom* room = collider.gameObject().GetComponentInParent<IToiletRoom>(true))
        room->FillToiletPaper(*m_Player);
    else
        ReportOnce(m_reportedNoRoom,
                   "filling area '" + collider.gameObject().name() + "' has no room above it");
    // Moves on even when the room was full and took nothing.
    previousTimeSinceFillPaper = now;
}

void PlayerToiletPaperStackManager::OnAddToiletPaper(engine::GameObject* toiletPaper) {
    if (!toiletPaper)
        return;
    ToiletPaper* paper = toiletPaper->GetComponent<ToiletPaper>();
    engine::Rigidbody* anchor = m_ToiletPaperAnchoredRb.Get();
    // A roll that cannot be carried goes straight back to the hinge pool, so it is not left lying
    // outside both the stack and the pool.
    if (!paper || !anchor) {
        ReportOnce(m_reportedNoPaper, paper ? "no anchor body is set; rolls cannot be carried"
                                            : "a roll without a ToiletPaper component cannot be carried");
        if (Pool* pool = m_ToiletPaperPool.Get())
            pool->Release(engine::Ref<engine::GameObject>(toiletPaper));
        return;
    }
    SetTrigger(Player::CarryTrigger_Key);
    // Aims above the top roll where it is now, or at the anchor when there is none. That roll may
    // itself still be moving, so this is an estimate that OnRollLanded corrects.
    const glm::vec3 target = m_ToiletPaperStack.empty() || !m_ToiletPaperStack.back().paper
                                 ? anchor->transform().position()
                                 : m_ToiletPaperStack.back().paper->transform().position() + spacing();
    // Kinematic for the length of the jump, so that physics does not pull against the tween.
    SetCarried(paper->rigidbody(), true);
    engine::Transform& roll = toiletPaper->transform();
    roll.SetParent(&anchor->transform(), true);
    const auto timing = IdleArcade::AnimationTiming::Of(m_TakingToiletPaperAnimationConfig.Get());
    engine::Tween jump =
        engine::Tweens(scene())
            .Jump(roll, target, 1.0f, 1, timing.duration)
            .SetEase(timing.ease)
            .OnComplete(*this, engine::TweenCallback::Lambda(this, [this, paper] { OnRollLanded(paper); }));
    // Pushed before it lands, so count() includes it and the next roll aims above it; landed =
    // false keeps it out of the hinge chain until then.
    m_ToiletPaperStack.push_back({engine::Ref<ToiletPaper>(paper), jump, false});
}

// Finds the roll by its pointer, which is compared with the stack's entries before it is used.
// Then it fixes the roll's place, frees its body and rebuilds the hinges.
void PlayerToiletPaperStackManager::OnRollLanded(ToiletPaper* paper) {
    size_t k = 0;
    while (k < m_ToiletPaperStack.size() && m_ToiletPaperStack[k].paper.Get() != paper)
        ++k;
    // A roll that left the stack in flight lands nowhere.
    if (k == m_ToiletPaperStack.size())
        return;
    m_ToiletPaperStack[k].landed = true;
    engine::Transform& roll = paper->transform();
    roll.SetParent(m_ToiletPaperHolder.Get(), true);
    const ToiletPaper* below = k > 0 ? m_ToiletPaperStack[k - 1].paper.Get() : nullptr;
    const engine::Rigidbody* anchor = m_ToiletPaperAnchoredRb.Get();
    // Placed afresh instead of trusting the end of the jump, since the stack has swayed meanwhile.
    // TransformPoint applies the spacing in the frame of the roll below, so a tilted stack
    // continues along its tilt.
    if (below)
        roll.SetPositionAndRotation(below->transform().TransformPoint(spacing()), kIdentity);
    else
        roll.SetPositionAndRotation(anchor ? anchor->transform().position() : roll.position(), kIdentity);
    if (engine::Rigidbody* body = paper->rigidbody()) {
        SetCarried(body, false);
        // Cleared once the body is dynamic, so the roll begins to hang at rest instead of keeping
        // motion from the jump.
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
    RecalculateHingeJointConnectedBody();
}

// Removes the top entry and returns a plain roll standing where it was. The result is null when
// the stack is empty, the roll no longer exists, or the plain pool is unset or gives nothing; in
// the last three cases the entry has left the stack all the same.
engine::GameObject* PlayerToiletPaperStackManager::OnGetToiletPaper() {
    if (m_ToiletPaperStack.empty())
        return nullptr;
    Carried top = m_ToiletPaperStack.back();
    m_ToiletPaperStack.pop_back();
    engine::Ref<engine::GameObject> plain;
    if (ToiletPaper* paper = top.paper.Get()) {
        const glm::vec3 at = paper->transform().position();
        if (Pool* plainPool = m_ToiletPaperWithoutHingeJointPool.Get()) {
            PLUMBROOK_ASSERT(plainPool->isInitialized(), "the paper stack takes from a pool nobody bound");
            plain = plainPool->Get();
            if (plain)
                plain->transform().SetPositionAndRotation(at, kIdentity);
        }
        // The release kills the roll's jump, so a roll taken in flight never lands.
        if (Pool* pool = m_ToiletPaperPool.Get())
            pool->Release(engine::Ref<engine::GameObject>(&paper->gameObject()));
        // Released, the roll is out of the world: unhooked now, its joint will not link to a roll of
        // the stack when it is taken again, and made kinematic now, it joins the world as it will be
        // carried instead of switching there.
        if (engine::HingeJoint* joint = paper->hingeJoint())
            joint->SetConnectedBody(nullptr);
        SetCarried(paper->rigidbody(), true);
    }
    // Needed although the removed roll was on top: the swing limits depend on the stack's height,
    // so those of the remaining rolls change.
    RecalculateHingeJointConnectedBody();
    if (m_ToiletPaperStack.empty())
        SetTrigger(Player::IdleTrigger_Key);
    return plain.Get();
}

// Links every landed roll to the nearest hinged roll below it, or to the anchor, and sets how far
// it may swing. It works from the whole stack each time, so callers need not say what changed.
void PlayerToiletPaperStackManager::RecalculateHingeJointConnectedBody() {
    const RangeFloatVariable* range = m_ToiletPaperRotateRange.Get();
    const float low = range ? range->minValue() : 0.0f;
    const float high = range ? range->maxValue() : 0.0f;
    const size_t n = m_ToiletPaperStack.size();
    engine::Rigidbody* previous = m_ToiletPaperAnchoredRb.Get();
    for (size_t k = 0; k < n; ++k) {
        ToiletPaper* paper = m_ToiletPaperStack[k].paper.Get();
        // Skipped without moving previous on, so the next landed roll is hinged to the last one
        // linked and not to a roll in the air.
        if (!paper || !m_ToiletPaperStack[k].landed)
            continue;
        engine::HingeJoint* joint = paper->hingeJoint();
        if (!joint) {
            // A plain roll in a hinge pool: it rides along unhinged, and the next hangs below it.
            ReportOnce(m_reportedNoJoint, "roll '" + paper->gameObject().name() +
                                              "' has no hinge joint; its pool holds the wrong rolls");
            continue;
        }
        engine::JointLimits limits = joint->limits();
        // The range narrows towards the top. With 4 entries and a range of -8 to 8, the limits
        // from the bottom up are 8, 6, 4 and 2 either way. n also counts rolls still in the air.
        const float f = static_cast<float>(n - k) / static_cast<float>(n);
        limits.min = f * low;
        limits.max = f * high;
        joint->Connect(previous,
                       previous == m_ToiletPaperAnchoredRb.Get() ? kLowestConnectedAnchor : kConnectedAnchor,
                       limits);
        previous = paper->rigidbody();
    }
}

// Scales the temporary holder and whatever hangs under it. An asset that is not an AnimationConfig
// is passed on as null, just like a missing one.
void PlayerToiletPaperStackManager::ScaleTemporaryHolder(float to, const engine::Asset* asset) {
    engine::Transform* temporary = m_ToiletPaperHolderTemporary.Get();
    if (!temporary)
        return;
    const auto timing =
        IdleArcade::AnimationTiming::Of(dynamic_cast<const IdleArcade::AnimationConfig*>(asset));
    // Stopped first, so that a growth starting before the shrink has ended does not leave two
    // tweens driving the same scale.
    m_scaleTween.Kill();
    m_scaleTween =
        engine::Tweens(scene()).Scale(*temporary, glm::vec3(to), timing.duration).SetEase(timing.ease);
    // Only growing has a follow-up: after a shrink the rolls stay under the temporary holder until
    // the cleaning is over.
    if (to > 0.0f)
        m_scaleTween.OnComplete<&PlayerToiletPaperStackManager::OnStackGrown>(this);
}

void PlayerToiletPaperStackManager::OnCleanToilet() {
    if (m_ToiletPaperStack.empty())
        return;
    // Rolls still in the air land first, so every roll shrinks away from its place on the stack.
    for (Carried& carried : m_ToiletPaperStack)
        carried.jump.Complete();
    // A second loop, because landing a roll makes it dynamic, parents it to the normal holder and
    // relinks the stack. Those effects must be over before the rolls are made kinematic and moved
    // under the temporary holder.
    for (const Carried& carried : m_ToiletPaperStack)
        if (ToiletPaper* paper = carried.paper.Get()) {
            SetCarried(paper->rigidbody(), true);
            paper->transform().SetParent(m_ToiletPaperHolderTemporary.Get(), true);
        }
    const GameReference* reference = GameReference::Instance();
    const auto* data = reference ? reference->gameData() : nullptr;
    ScaleTemporaryHolder(0.0f, data ? data->scaleDownToiletPaperStackAnimationConfig.Get() : nullptr);
}

// Frees the bodies and links the hinges before the growth starts; OnStackGrown finishes the job at
// full size. If the last roll was taken during the cleaning there is nothing to grow, and the
// holder keeps its scale until a later cleaning.
void PlayerToiletPaperStackManager::OnCleanToiletCompleted() {
    if (m_ToiletPaperStack.empty())
        return;
    for (const Carried& carried : m_ToiletPaperStack)
        if (ToiletPaper* paper = carried.paper.Get())
            SetCarried(paper->rigidbody(), false);
    RecalculateHingeJointConnectedBody();
    const GameReference* reference = GameReference::Instance();
    const auto* data = reference ? reference->gameData() : nullptr;
    ScaleTemporaryHolder(1.0f, data ? data->scaleUpToiletPaperStackAnimationConfig.Get() : nullptr);
}

// Rolls return to the normal holder only once the temporary one is back at full scale. The chain
// is then linked again, as their parent has changed.
void PlayerToiletPaperStackManager::OnStackGrown() {
    for (const Carried& carried : m_ToiletPaperStack)
        if (ToiletPaper* paper = carried.paper.Get())
            paper->transform().SetParent(m_ToiletPaperHolder.Get(), true);
    RecalculateHingeJointConnectedBody();
}
