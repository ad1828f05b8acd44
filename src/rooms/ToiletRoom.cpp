/*
 * Passes the requests of customers and staff on to sibling components, looked up at the moment of
 * each call, so that a missing sibling costs just its own part. The siblings' values are kept
 * here: Load restores them, announces the load and, for an unlocked room, goes through UnlockRoom.
 * That method chains the tween sequences of bar, walls and furnishing, and the end of the chain
 * raises OnUnlockRoomCompleted, on which the paper manager builds its display.
 */
#include "rooms/ToiletRoom.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/storage/SaveFiles.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "ui/TweeningAnimators.h"

// An unset reference and a component without the contract both come out of the dynamic_cast as
// null, so one check covers them. The result can be null, and callers must test it before use.
template <class Contract>
Contract* ToiletRoom::SiblingAs(const engine::Ref<engine::Component>& reference, Sibling which,
                                const char* fieldName) const {
    auto* sibling = dynamic_cast<Contract*>(reference.Get());
    if (!sibling)
        ReportMissing(which, fieldName);
    return sibling;
}

ToiletRoomCustomerManager* ToiletRoom::Queue() const {
    ToiletRoomCustomerManager* queue = m_ToiletRoomCustomerManager.Get();
    if (!queue)
        ReportMissing(kQueue, "m_ToiletRoomCustomerManager");
    return queue;
}

// A room with a missing sibling keeps working without that part; saying so once per room is enough.
void ToiletRoom::ReportMissing(Sibling which, const char* fieldName) const {
    // One bit per kind of sibling: kQueue is 3, so its bit is 8, and kAnimator is 4, giving 16.
    // The walls and the furnishing share the kAnimator bit, so after a message about one list the
    // other stays quiet.
    const uint8_t bit = static_cast<uint8_t>(1u << which);
    if (m_reportedMissing & bit)
        return;
    m_reportedMissing |= bit;
    if (which == kAnimator)
        engine::Log::Error("toilet room '" + gameObject().name() + "': an entry of " + fieldName +
                           " has no tween animator; the reveal goes on without it");
    else
        engine::Log::Error("toilet room '" + gameObject().name() + "': " + fieldName +
                           " is not set to a component that can do this; the request is ignored");
}

engine::Transform* ToiletRoom::customerDestinationEnterTransform() {
    ToiletRoomCustomerManager* queue = Queue();
    return queue ? queue->customerEnterPoint() : nullptr;
}

engine::Transform* ToiletRoom::customerPoopingTransform() {
    ToiletRoomCustomerManager* queue = Queue();
    return queue ? queue->customerPoopingPoint() : nullptr;
}

engine::Transform* ToiletRoom::customerSelfieTransform() {
    ToiletRoomCustomerManager* queue = Queue();
    return queue ? queue->customerSelfiePoint() : nullptr;
}

engine::Transform* ToiletRoom::customerDestinationExitTransform() {
    ToiletRoomCustomerManager* queue = Queue();
    return queue ? queue->customerExitPoint() : nullptr;
}

void ToiletRoom::CleanRoom(IStaff& staff) {
    if (auto* cleaning =
            SiblingAs<IRoomCleaning>(m_CleaningRoomController, kCleaning, "m_CleaningRoomController"))
        cleaning->CleanRoom(staff);
}

void ToiletRoom::FillToiletPaper(IStaff& staff) {
    if (auto* paper =
            SiblingAs<IRoomPaperSupply>(m_ToiletRoomPaperManager, kPaper, "m_ToiletRoomPaperManager"))
        paper->FillToiletPaper(staff);
}

int ToiletRoom::CollectToiletFee(IStaff& staff) {
    auto* fees = SiblingAs<IRoomFees>(m_ToiletBudgetManager, kFees, "m_ToiletBudgetManager");
    return fees ? fees->CollectToiletFee(staff) : 0;
}

// A question rather than a request, so a missing paper sibling is not logged, unlike in the
// methods above; -1 tells the caller that the capacity is unknown.
int32_t ToiletRoom::paperCapacity() const {
    const auto* paper = engine::ComponentCast<const IRoomPaperSupply>(m_ToiletRoomPaperManager.Get());
    return paper ? paper->paperCapacity() : -1;
}

// A clean room needs at least as many rolls as the customer will use: with 2 rolls a customer
// using 2 is accepted and one using 3 is not. The unlock state plays no part in the answer.
bool ToiletRoom::IsAvailableForCustomer(const ICustomer& customer) const {
    if (m_IsMessed)
        return false;
    return m_ToiletPaper >= customer.paperConsumeCount();
}

bool ToiletRoom::TryGoToQueue(ICustomer& customer, engine::Transform*& destinationTransform) {
    destinationTransform = nullptr;
    ToiletRoomCustomerManager* queue = Queue();
    return queue && queue->TryGoToQueue(customer, destinationTransform);
}

bool ToiletRoom::TryGoIntoToiletRoom(ICustomer& customer) {
    ToiletRoomCustomerManager* queue = Queue();
    return queue && queue->TryGoIntoToiletRoom(customer);
}

void ToiletRoom::OnUsingToilet(ICustomer&) {}

// The use leaves its traces here, at the end and not in OnUsingToilet: the room gets messy and the
// customer's rolls are taken. The two siblings are independent, so a room without one still does
// the other.
void ToiletRoom::OnUsingToiletCompleted(ICustomer& customer) {
    if (auto* cleaning =
            SiblingAs<IRoomCleaning>(m_CleaningRoomController, kCleaning, "m_CleaningRoomController"))
        cleaning->MakeMessyRoom();
    if (auto* paper =
            SiblingAs<IRoomPaperSupply>(m_ToiletRoomPaperManager, kPaper, "m_ToiletRoomPaperManager"))
        paper->ConsumeToiletPaper(customer);
}

void ToiletRoom::PayToiletFee(ICustomer& customer) {
    if (auto* fees = SiblingAs<IRoomFees>(m_ToiletBudgetManager, kFees, "m_ToiletBudgetManager"))
        fees->PayToiletFee(customer);
}

void ToiletRoom::UnlockRoom() {
    // A second reveal would start the room's customers, paper and fee pile twice.
    if (m_RevealStarted) {
        engine::Log::Warning("toilet room '" + gameObject().name() +
                             "': UnlockRoom was called again while the room is already open; ignored");
        return;
    }
    // Both flags are set before the event: a listener that calls UnlockRoom again stops at the
    // check above, and one that reads isUnlocked already sees true.
    m_RevealStarted = true;
    m_IsUnlocked = true;
    OnUnlockRoom.Invoke();
    engine::TweenSystem& tweens = engine::Tweens(scene());
    // A room without an interface simply has no bar to hide.
    auto* ui = dynamic_cast<IRoomInterface*>(m_ToiletRoomUI.Get());
    engine::Sequence bar = ui ? ui->HidePurchaseRoomProgressBar() : tweens.MakeSequence();
    engine::Sequence walls = JoinShows(m_Walls, "m_Walls");
    engine::Sequence stuffs = JoinShows(m_Stuffs, "m_Stuffs");
    engine::Sequence reveal = tweens.MakeSequence();
    reveal.Append(bar).Append(walls).Append(stuffs);
    reveal.OnComplete<&ToiletRoom::OnRevealCompleted>(this);
}

// Join lets the shows run side by side, while the Append calls in UnlockRoom put the phases one
// after another. A null entry and an object without an animator are both skipped and reported; an
// empty list gives an empty sequence.
engine::Sequence ToiletRoom::JoinShows(const std::vector<engine::Ref<engine::GameObject>>& objects,
                                       const char* fieldName) {
    engine::Sequence joined = engine::Tweens(scene()).MakeSequence();
    for (const engine::Ref<engine::GameObject>& object : objects) {
        auto* animator = object ? object->GetComponent<IdleArcade::IAnimator<engine::Sequence>>() : nullptr;
        if (animator)
            joined.Join(animator->Show());
        else
            ReportMissing(kAnimator, fieldName);
    }
    return joined;
}

void ToiletRoom::OnRevealCompleted() {
    OnUnlockRoomCompleted.Invoke();
}

void ToiletRoom::Load(const std::string& filePath) {
    engine::SaveFile file = engine::SaveFiles().Open(filePath);
    // Each second argument is the value for an absent key, so a room with no save starts locked,
    // clean, unpaid and without paper or fees.
    m_IsUnlocked = file.GetBool(IsUnlocked_Key, false);
    m_IsMessed = file.GetBool(IsMessed_Key, false);
    m_PaidMoney = file.GetInt(PaidMoney_Key, 0);
    m_ToiletPaper = file.GetInt(ToiletPaper_Key, 0);
    m_TotalToiletFee = file.GetInt(TotalToiletFee_Key, 0);
    if (m_TotalToiletFee < 0) {
        // A damaged save: a debt on the pile would swallow the next fees paid onto it.
        engine::Log::Error(filePath + ": the uncollected fee " + std::to_string(m_TotalToiletFee) +
                           " is negative; it counts as 0");
        m_TotalToiletFee = 0;
    }
    // Raised after the fee is corrected, so listeners read the final values, and before the unlock
    // below.
    RaiseLoadCompletedEvent();
    // Has to precede UnlockRoom, whose OnUnlockRoom listeners may ask unlockedBySave. On a first
    // load m_RevealStarted is still false, so UnlockRoom passes its own check although
    // m_IsUnlocked is already true.
    m_UnlockedBySave = m_IsUnlocked;
    if (m_IsUnlocked)
        UnlockRoom();
}

// Uses the same five keys as Load. PaidMoney_Key is the text "Purchase"; changing it, or another
// key, makes Load fall back to the default on existing saves.
void ToiletRoom::WriteSavedValues(engine::SaveFile& file) const {
    file.SetBool(IsUnlocked_Key, m_IsUnlocked);
    file.SetBool(IsMessed_Key, m_IsMessed);
    file.SetInt(PaidMoney_Key, m_PaidMoney);
    file.SetInt(ToiletPaper_Key, m_ToiletPaper);
    file.SetInt(TotalToiletFee_Key, m_TotalToiletFee);
}

void ToiletRoom::Save(const std::string& filePath) {
    engine::SaveFile file = engine::SaveFiles().Open(filePath);
    WriteSavedValues(file);
    // A save that did not reach the disk is not reported as completed.
    if (file.Commit())
        RaiseSaveCompletedEvent();
}

void ToiletRoom::Reflect(engine::TypeBuilder<ToiletRoom>& t) {
    t.Field("OnUnlockRoom", &ToiletRoom::OnUnlockRoom)
        .Field("OnUnlockRoomCompleted", &ToiletRoom::OnUnlockRoomCompleted)
        .Field("m_RoomPrice", &ToiletRoom::m_RoomPrice)
        .Field("m_ToiletDoor", &ToiletRoom::m_ToiletDoor)
        .Field("m_ToiletRoomUI", &ToiletRoom::m_ToiletRoomUI)
        .Field("m_CleaningRoomController", &ToiletRoom::m_CleaningRoomController)
        .Field("m_ToiletRoomPaperManager", &ToiletRoom::m_ToiletRoomPaperManager)
        .Field("m_ToiletRoomCustomerManager", &ToiletRoom::m_ToiletRoomCustomerManager)
        .Field("m_ToiletBudgetManager", &ToiletRoom::m_ToiletBudgetManager)
        .Field("m_Stuffs", &ToiletRoom::m_Stuffs)
        .Field("m_Walls", &ToiletRoom::m_Walls)
        .Field("m_IsUnlocked", &ToiletRoom::m_IsUnlocked)
        .Field("m_IsMessed", &ToiletRoom::m_IsMessed)
        .Field("m_PaidMoney", &ToiletRoom::m_PaidMoney)
        .Field("m_ToiletPaper", &ToiletRoom::m_ToiletPaper)
        .Field("m_TotalToiletFee", &ToiletRoom::m_TotalToiletFee)
        .template Method<&ToiletRoom::UnlockRoom>("UnlockRoom");
}
