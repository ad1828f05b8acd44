/*
 * Turns fees into a visible pile and back into money. PayToiletFee and OnUnlockRoom add bills to
 * m_MoneyStack, whose size decides the next cell, while the amount itself is read from and written
 * to the ToiletRoom through totalPaidMoney and SetTotalPaidMoney. CollectToiletFee reads that
 * amount, sets off the motion, zeroes it and returns it, so the money never waits for an
 * animation. FlyIcons then empties the pile into m_flyingIcons, OnIconLanded hands the icons back
 * to their pool one by one, and OnCollectionPlayed ends the display's pulse.
 */
#include "logistics/ToiletBudgetManager.h"

#include "camera/VirtualCameraManager.h"
#include "core/ICustomer.h"
#include "core/IStaff.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransformTweens.h"
#include "feedback/ActionFeedback.h"
#include "logistics/MoneyRules.h"
#include "rooms/ToiletRoom.h"
#include "ui/MoneyUI.h"
#include "util/RandomHelper.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {
constexpr std::string_view kPlayerTag = "Player";
constexpr float kBillFlightSeconds = 0.5f;
constexpr float kBillRise = 0.5f;
constexpr float kBillJumpPower = 1.0f;
// A payment shows three times the bills that the same amount shows when the pile is rebuilt.
constexpr double kBillsPerPaidUnit = 3.0;
constexpr float kShortestIconFlight = 0.5f;
constexpr float kLongestIconFlight = 1.2f;

// ceil(amount / unit * factor) bills, but never more than the pile still has room for.
size_t BillsFor(int32_t amount, double factor, size_t onPile) {
    // The room left on the pile is an unsigned difference, so a full pile has to leave here before
    // the subtraction below could wrap.
    if (amount <= 0 || onPile >= ToiletBudgetManager::kMostBillsShown)
        return 0;
    // Any started unit counts as a whole bill: with a unit of 10, an amount of 25 gives 3 bills at
    // factor 1 and ceil(7.5) = 8 at factor 3. The value stays a double until it is capped, so a
    // huge amount never reaches the integer conversion.
    const double bills = std::ceil(static_cast<double>(amount) / MoneyRules::MoneyUnit() * factor);
    const double room = static_cast<double>(ToiletBudgetManager::kMostBillsShown - onPile);
    return static_cast<size_t>(std::min(bills, room));
}
} // namespace

void ToiletBudgetManager::Reflect(engine::TypeBuilder<ToiletBudgetManager>& t) {
    t.Field("m_ToiletRoom", &ToiletBudgetManager::m_ToiletRoom)
        .Field("m_MoneyUI", &ToiletBudgetManager::m_MoneyUI)
        .Field("m_MoneyPoolSO", &ToiletBudgetManager::m_MoneyPoolSO)
        .Field("m_MoneyIconPoolSO", &ToiletBudgetManager::m_MoneyIconPoolSO)
        .Field("m_GridLayoutGroup", &ToiletBudgetManager::m_GridLayoutGroup)
        .Field("m_CollectMoneySoundClip", &ToiletBudgetManager::m_CollectMoneySoundClip)
        .Field("m_AudioSource", &ToiletBudgetManager::m_AudioSource)
        .template Method<&ToiletBudgetManager::OnUnlockRoom>("OnUnlockRoom");
}

// The field holds a plain component, so this is null both when it is unset and when the component
// is no layout group; NextCell handles the two alike.
IAssemblyLayoutGroup* ToiletBudgetManager::layoutGroup() const {
    return dynamic_cast<IAssemblyLayoutGroup*>(m_GridLayoutGroup.Get());
}

// Without a room the total reads as 0, and SetTotalPaidMoney drops what it is given.
int32_t ToiletBudgetManager::totalPaidMoney() const {
    const ToiletRoom* room = m_ToiletRoom.Get();
    return room ? room->totalToiletFee() : 0;
}

void ToiletBudgetManager::SetTotalPaidMoney(int32_t money) {
    if (ToiletRoom* room = m_ToiletRoom.Get())
        room->SetTotalToiletFee(money);
}

// OnDisable removes the listener through an identical delegate; the two must keep naming the same
// method and object.
void ToiletBudgetManager::OnEnable() {
    if (ToiletRoom* room = m_ToiletRoom.Get())
        room->OnUnlockRoom.AddListener(
            engine::Delegate<void()>::Of<&ToiletBudgetManager::OnUnlockRoom>(this));
}

void ToiletBudgetManager::OnDisable() {
    if (ToiletRoom* room = m_ToiletRoom.Get())
        room->OnUnlockRoom.RemoveListener(
            engine::Delegate<void()>::Of<&ToiletBudgetManager::OnUnlockRoom>(this));
}

const LayoutElementData* ToiletBudgetManager::NextCell() {
    if (!m_layoutBuilt) {
        // Set before the grid is walked, so the list is built once and the error below is logged
        // once, whichever branch runs.
        m_layoutBuilt = true;
        if (IAssemblyLayoutGroup* grid = layoutGroup()) {
            Vector3Int index;
            for (;;) {
                // The cell is stored before the grid is asked whether it is full, so the list
                // always holds at least one cell, which the size() - 1 at the end relies on. The
                // walk ends only when IsFull answers true.
                m_LayoutData.push_back(grid->GetNextLayoutElement(index));
                if (grid->IsFull(index))
                    break;
                index = grid->CalculateNextIndex(index);
            }
        } else {
            engine::Log::Error("toilet room '" + gameObject().name() +
                               "': m_GridLayoutGroup is not set to a grid layout; the bills pile up on "
                               "the fee manager");
            m_LayoutData.emplace_back(transform().position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                      glm::vec3(1.0f));
        }
    }
    // The number of bills is the index of the next cell, clamped to the last: with 12 cells, 5
    // bills give cell 5 and 30 bills give cell 11. Callers therefore ask before they push their
    // bill.
    return &m_LayoutData[std::min(m_MoneyStack.size(), m_LayoutData.size() - 1)];
}

bool ToiletBudgetManager::IsPileFull() {
    // Called only to have the cell list built; without it the list could still be empty and an
    // empty pile would count as full.
    NextCell();
    return m_MoneyStack.size() >= m_LayoutData.size();
}

glm::vec3 ToiletBudgetManager::PileTop() const {
    // Any component will do here, since only its position is needed, so this does not go through
    // layoutGroup().
    const engine::Component* grid = m_GridLayoutGroup.Get();
    const glm::vec3 pile = grid ? grid->transform().position() : transform().position();
    return pile + glm::vec3(0.0f, kBillRise, 0.0f);
}

glm::vec3 ToiletBudgetManager::Jitter() const {
    using Orvelle::Helpers::RandomHelper;
    // Two separate statements fix the order of the draws, which the arguments of one call would
    // leave open. Height is untouched, and a bias of 0 puts each bill exactly on its cell.
    const float x = RandomHelper::RandomRange(-offsetBias, offsetBias);
    const float z = RandomHelper::RandomRange(-offsetBias, offsetBias);
    return glm::vec3(x, 0.0f, z);
}

// Gives an empty reference when there is no pool; both callers then stop adding bills.
engine::Ref<engine::GameObject> ToiletBudgetManager::TakeBill() {
    auto* pool = m_MoneyPoolSO.Get();
    return pool ? pool->Get() : engine::Ref<engine::GameObject>();
}

void ToiletBudgetManager::OnUnlockRoom() {
    // A pile already showing (a reveal played again) stays as it is rather than doubling.
    if (!m_MoneyStack.empty())
        return;
    // The pile is known to be empty here, so the whole limit is available.
    const size_t bills = BillsFor(totalPaidMoney(), 1.0, 0);
    for (size_t i = 0; i < bills; ++i) {
        const glm::vec3 cell = NextCell()->position;
        engine::Ref<engine::GameObject> bill = TakeBill();
        if (!bill)
            return;
        bill->transform().SetPosition(cell + Jitter());
        // These bills appear in place without a tween, so full size is set directly; bills of a
        // payment start at zero instead.
        bill->transform().SetLocalScale(glm::vec3(1.0f));
        m_MoneyStack.push_back(bill);
    }
}

void ToiletBudgetManager::PayToiletFee(ICustomer& customer) {
    const int32_t paid = customer.paidMoney();
    if (paid <= 0)
        return; // a fee of nothing (or less) neither shows nor takes anything
    engine::TweenSystem& tweens = engine::Tweens(scene());
    const engine::Transform* from = customer.customerTransform();
    const glm::vec3 start =
        (from ? from->position() : transform().position()) + glm::vec3(0.0f, kBillRise, 0.0f);
    // Bills already shown count against the limit: with 998 on the pile, a payment adds 2 at most,
    // however large it is.
    const size_t bills = BillsFor(paid, kBillsPerPaidUnit, m_MoneyStack.size());
    for (size_t i = 0; i < bills; ++i) {
        const glm::vec3 cell = NextCell()->position;
        const glm::vec3 jitter = Jitter();
        engine::Ref<engine::GameObject> bill = TakeBill();
        if (!bill)
            break;
        engine::Transform& billTransform = bill->transform();
        billTransform.SetPosition(start);
        billTransform.SetLocalScale(glm::vec3(0.0f));
        tweens.Scale(billTransform, glm::vec3(1.0f), kBillFlightSeconds).SetEase(engine::Ease::OutQuad);
        tweens.Jump(billTransform, cell + jitter, kBillJumpPower, 1, kBillFlightSeconds);
        // A bill belongs to the pile from take-off, not from landing, so the next pass already
        // aims at the following cell and a collection during the flight includes it.
        m_MoneyStack.push_back(bill);
    }
    if (ActionFeedback* feedback = ActionFeedback::Instance())
        feedback->ShowAmount(start, paid, ActionFeedback::Amount::Fee);
    // The full fee is added however many bills were shown, so a full pile or a pool that gives
    // nothing costs no money.
    AddToTotal(paid);
}

void ToiletBudgetManager::AddToTotal(int32_t amount) {
    bool saturated = false;
    // The sum stops at the largest amount instead of overflowing into a negative total, which
    // CollectToiletFee would treat as nothing to collect.
    SetTotalPaidMoney(MoneyRules::SaturatingAdd(totalPaidMoney(), amount, saturated));
    if (saturated && !m_reportedFullTotal) {
        m_reportedFullTotal = true;
        engine::Log::Error("toilet room '" + gameObject().name() +
                           "': the uncollected fees reached the largest amount they can hold; fees "
                           "beyond it are lost");
    }
}

int ToiletBudgetManager::CollectToiletFee(IStaff& staff) {
    const engine::Transform* staffTransform = staff.staffTransform();
    const bool isPlayer = staffTransform && staffTransform->gameObject().CompareTag(kPlayerTag);
    // Read before anything else happens, because the total is zeroed at the end and this copy is
    // what the caller receives.
    const int32_t fee = totalPaidMoney();
    if (fee <= 0)
        return fee;
    if (ActionFeedback* feedback = ActionFeedback::Instance())
        feedback->ShowAmount(PileTop(), fee, ActionFeedback::Amount::Collection);
    if (isPlayer) {
        MoneyUI* display = m_MoneyUI ? m_MoneyUI.Get() : MoneyUI::Instance();
        if (display) {
            // FlyIcons releases the bills itself; with no display to fly to, the branch below
            // returns them to the pool at once.
            FlyIcons(*display);
        } else if (auto* pool = m_MoneyPoolSO.Get()) {
            for (const engine::Ref<engine::GameObject>& bill : m_MoneyStack)
                pool->Release(bill);
            m_MoneyStack.clear();
        }
        Tessmark::PlaySoundClip(m_AudioSource.Get(), m_CollectMoneySoundClip.Get(), s_collectPitch,
                                scene().time().time);
    }
    SetTotalPaidMoney(0);
    return fee;
}

// Empties the pile, making one icon for each mesh renderer of each bill, and joins all flights
// into one sequence so they run side by side.
void ToiletBudgetManager::FlyIcons(MoneyUI& display) {
    using Orvelle::Helpers::RandomHelper;
    engine::TweenSystem& tweens = engine::Tweens(scene());
    VirtualCameraManager* cameras = VirtualCameraManager::Instance();
    const engine::Camera* camera =
        cameras && cameras->mainCamera() ? cameras->mainCamera() : engine::Camera::main();
    engine::RectTransform* container = display.moneyContainer();
    auto* iconPool = m_MoneyIconPoolSO.Get();
    auto* billPool = m_MoneyPoolSO.Get();
    const MoneyUI::IconSpace space = display.iconSpace();
    const glm::vec2 targetPoint = display.moneyIconScreenPoint();
    // Counted before the loop below empties the pile; OnCollectionPlayed needs the number later.
    m_pulseBills = static_cast<int>(m_MoneyStack.size());

    engine::Sequence sequence = tweens.MakeSequence();
    if (container && !ActionFeedback::MotionReduced()) {
        engine::Transform& frame = container->transform();
        // An earlier collection may still be punching the frame. Its tween is killed and the scale
        // restored first, so the new punch starts from 1 and not from a half-swollen size.
        tweens.KillTweensOf(frame);
        frame.SetLocalScale(glm::vec3(1.0f));
        // One loop per bill, so 4 bills pulse for 4 * 0.125 = 0.5 seconds. It is created paused
        // and waits for the first icon to land.
        m_containerPunch = tweens.PunchScale(frame, glm::vec3(0.3f), 0.125f, 5, 0.25f)
                               .SetLoops(m_pulseBills)
                               .SetEase(engine::Ease::OutQuad)
                               .Pause();
    }
    // Callbacks of icons still in the air hold indices into this list. If an earlier collection
    // made 5 icons and 2 are still flying, the list stays and the new icons start at index 5.
    if (m_iconsInFlight == 0)
        m_flyingIcons.clear();
    m_flyingIcons.reserve(m_flyingIcons.size() + m_MoneyStack.size());
    while (!m_MoneyStack.empty()) {
        engine::Ref<engine::GameObject> bill = m_MoneyStack.back();
        m_MoneyStack.pop_back();
        const float flight = RandomHelper::RandomRange(kShortestIconFlight, kLongestIconFlight);
        // Cleared for each bill, also for one that has died, which would otherwise reuse the
        // renderers of the bill before it.
        m_renderers.clear();
        if (bill)
            bill->GetComponentsInChildren(m_renderers, true);
        for (const engine::MeshRenderer* renderer : m_renderers) {
            engine::Ref<engine::GameObject> icon =
                iconPool ? iconPool->Get() : engine::Ref<engine::GameObject>();
            auto* rect = icon ? icon->GetComponent<engine::RectTransform>() : nullptr;
            if (!rect) {
                if (icon)
                    iconPool->Release(icon);
                continue;
            }
            // Needs the bill still lying in the pile, which is why it is released only after all
            // its icons have been placed.
            const glm::vec3 seen =
                camera ? camera->WorldToScreenPoint(renderer->transform().position()) : glm::vec3(0.0f);
            rect->SetAnchoredPosition(space.AnchoredPositionAt(*rect, glm::vec2(seen)));
            icon->transform().SetLocalScale(glm::vec3(1.0f));
            const auto index = static_cast<uint32_t>(m_flyingIcons.size());
            m_flyingIcons.push_back(icon);
            ++m_iconsInFlight;
            sequence.Join(
                engine::MoveAnchored(tweens, *rect, space.AnchoredPositionAt(*rect, targetPoint), flight)
                    .SetEase(engine::Ease::InOutBack)
                    .OnComplete(*this,
                                engine::TweenCallback::Lambda(this, [this, index] { OnIconLanded(index); })));
            sequence.Join(tweens.Scale(icon->transform(), glm::vec3(0.8f), flight));
        }
        if (bill && billPool)
            billPool->Release(bill);
    }
    sequence.OnComplete<&ToiletBudgetManager::OnCollectionPlayed>(this);
}

// Returns one icon to its pool. An index past the list or an emptied slot is ignored, so no icon
// is counted as landed twice.
void ToiletBudgetManager::OnIconLanded(uint32_t index) {
    if (index >= m_flyingIcons.size() || !m_flyingIcons[index])
        return;
    if (!m_containerPunch.IsPlaying())
        m_containerPunch.Play();
    if (auto* pool = m_MoneyIconPoolSO.Get())
        pool->Release(m_flyingIcons[index]);
    // The slot is emptied rather than erased, since erasing would shift the indices that the other
    // callbacks hold.
    m_flyingIcons[index] = engine::Ref<engine::GameObject>();
    if (--m_iconsInFlight == 0)
        m_flyingIcons.clear();
}

void ToiletBudgetManager::OnCollectionPlayed() {
    if (m_pulseBills < 2)
        return;
    // The loops can outlast the icons: 40 bills ask for 5 seconds of pulsing, while the slowest
    // icon lands after 1.2. Killing the punch midway leaves the frame at an odd size, hence the
    // reset to 1 below.
    m_containerPunch.Kill();
    MoneyUI* display = m_MoneyUI ? m_MoneyUI.Get() : MoneyUI::Instance();
    if (engine::RectTransform* container = display ? display->moneyContainer() : nullptr)
        container->transform().SetLocalScale(glm::vec3(1.0f));
}

// Passes no pitch, so unlike a collection it does not take part in the shared climb.
void ToiletBudgetManager::PlaySound(const Tessmark::ReferentialSoundClip* soundClip) {
    Tessmark::PlaySoundClip(m_AudioSource.Get(), soundClip);
}
