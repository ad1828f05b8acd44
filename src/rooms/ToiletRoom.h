#pragma once
// The unit of the business, at the root of one room's object: the room's face to customers and
// staff (IToiletRoom), the holder of its five saved values, and the conductor of its unlock
// reveal. Everything else is delegated to sibling components through the contracts in RoomParts.h.

#include "core/IToiletRoom.h"
#include "core/SaveableBehaviour.h"
#include "data/Variable.h"
#include "engine/events/SceneEvent.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"
#include "rooms/ToiletRoomCustomerManager.h"

#include <cstdint>
#include <string_view>
#include <vector>

class ToiletRoom : public SaveableBehaviour, public IToiletRoom {
public:
    static constexpr std::string_view IsUnlocked_Key = "IsUnlocked";
    static constexpr std::string_view IsMessed_Key = "IsMessed";
    static constexpr std::string_view PaidMoney_Key = "Purchase";
    static constexpr std::string_view ToiletPaper_Key = "ToiletPaper";
    static constexpr std::string_view TotalToiletFee_Key = "TotalToiletFee";

    ToiletRoom() : SaveableBehaviour("ToiletRoom") {}

    // Raised when the room becomes unlocked, before the reveal starts.
    engine::SceneEvent OnUnlockRoom;
    // Raised when the reveal has finished: what starts the room's customers, paper display and fee pile.
    engine::SceneEvent OnUnlockRoomCompleted;

    bool isUnlocked() const override { return m_IsUnlocked; }
    // Whether the room came unlocked from its save, rather than bought during this launch.
    bool unlockedBySave() const { return m_UnlockedBySave; }
    bool isMessed() const { return m_IsMessed; }
    void SetIsMessed(bool messed) { m_IsMessed = messed; }
    int32_t paidMoney() const { return m_PaidMoney; }
    void SetPaidMoney(int32_t money) { m_PaidMoney = money; }
    int32_t toiletPaper() const { return m_ToiletPaper; }
    void SetToiletPaper(int32_t paper) { m_ToiletPaper = paper; }
    int32_t totalToiletFee() const { return m_TotalToiletFee; }
    void SetTotalToiletFee(int32_t fee) { m_TotalToiletFee = fee; }
    IntVariable* roomPrice() const { return m_RoomPrice.Get(); }
    ToiletRoomCustomerManager* customerManager() const { return m_ToiletRoomCustomerManager.Get(); }
    // The most rolls the room can hold, from its paper sibling; below 0 when that is not known.
    int32_t paperCapacity() const;

    engine::Transform* toiletTransform() override { return &transform(); }
    engine::Transform* customerDestinationEnterTransform() override;
    engine::Transform* customerPoopingTransform() override;
    engine::Transform* customerSelfieTransform() override;
    engine::Transform* customerDestinationExitTransform() override;
    void CleanRoom(IStaff& staff) override;
    void FillToiletPaper(IStaff& staff) override;
    int CollectToiletFee(IStaff& staff) override;
    bool IsAvailableForCustomer(const ICustomer& customer) const override;
    bool TryGoToQueue(ICustomer& customer, engine::Transform*& destinationTransform) override;
    bool TryGoIntoToiletRoom(ICustomer& customer) override;
    void OnUsingToilet(ICustomer& customer) override;
    void OnUsingToiletCompleted(ICustomer& customer) override;
    void PayToiletFee(ICustomer& customer) override;

    // Makes the room unlocked and plays the reveal: the purchase bar hides, then every wall shows
    // at once, then every piece of furnishing at once; OnUnlockRoomCompleted follows the last.
    // Plays once: a later call, during the reveal or after it, only logs a warning.
    void UnlockRoom();

    void Load(const std::string& filePath) override;
    void Save(const std::string& filePath) override;

    static void Reflect(engine::TypeBuilder<ToiletRoom>& t);

protected:
    void WriteSavedValues(engine::SaveFile& file) const override;

private:
    enum Sibling : uint8_t { kCleaning, kPaper, kFees, kQueue, kAnimator };
    template <class Contract>
    Contract* SiblingAs(const engine::Ref<engine::Component>& reference, Sibling which,
                        const char* fieldName) const;
    ToiletRoomCustomerManager* Queue() const;
    void ReportMissing(Sibling which, const char* fieldName) const;
    // The show sequences of the objects' animators, joined into one sequence.
    engine::Sequence JoinShows(const std::vector<engine::Ref<engine::GameObject>>& objects,
                               const char* fieldName);
    void OnRevealCompleted();

    engine::Ref<IntVariable> m_RoomPrice;
    engine::Ref<engine::Component> m_ToiletDoor;
    engine::Ref<engine::Component> m_ToiletRoomUI;
    engine::Ref<engine::Component> m_CleaningRoomController;
    engine::Ref<engine::Component> m_ToiletRoomPaperManager;
    engine::Ref<ToiletRoomCustomerManager> m_ToiletRoomCustomerManager;
    engine::Ref<engine::Component> m_ToiletBudgetManager;
    std::vector<engine::Ref<engine::GameObject>> m_Stuffs;
    std::vector<engine::Ref<engine::GameObject>> m_Walls;
    bool m_IsUnlocked = false;
    bool m_IsMessed = false;
    int32_t m_PaidMoney = 0;
    int32_t m_ToiletPaper = 0;
    int32_t m_TotalToiletFee = 0;
    // Set by the first UnlockRoom; unlike m_IsUnlocked, not set by loading a save.
    bool m_RevealStarted = false;
    bool m_UnlockedBySave = false;
    mutable uint8_t m_reportedMissing = 0;
};
