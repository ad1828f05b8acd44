// Fees on the real level: customers pay bills onto their room's pile, the player walks onto the
// pile and the whole amount joins its money at once while icons fly into the money display. No fee
// is made, lost or counted twice, whatever the save or the tuning holds.

#include "core/ObjectHolder.h"
#include "data/PreferenceAsset.h"
#include "data/Variable.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "game/LevelFixture.h"
#include "game/PlayerSteering.h"
#include "game/rooms/FakeCustomer.h"
#include "logistics/ToiletBudgetManager.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"
#include "ui/MoneyUI.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace {

// The authored reveal lasts 1.25 s; at 64 frames a second it completes on the 80th frame.
constexpr int kRevealFrames = 81;
// A bill's jump onto the pile lasts 0.5 s.
constexpr int kBillFlightFrames = 33;
// The longest icon flight is 1.2 s.
constexpr int kIconFlightFrames = 80;

class ToiletFeesTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        Find();
        Frames(1); // the rooms load their saves
    }
    void TearDown() override {
        if (feed)
            scene->RemoveSystem(*feed);
    }

    // The level's pieces, found again after every launch.
    void Find() {
        money = assets->Find<PPrefInt>("player_money");
        unit = assets->Find<IntVariable>("money_unit_convention");
        ASSERT_TRUE(money && unit);
    }
    void Relaunch() {
        scene->SendApplicationPause(true);
        if (feed)
            scene->RemoveSystem(*feed);
        feed.reset();
        steering.reset();
        StartGame();
        Find();
    }

    // The room at this x: -6, -2, 2 or 6 (room 3 at x 2 is the one nearest the player's start).
    ToiletRoom* RoomAt(float x) {
        for (ToiletRoom* room : All<ToiletRoom>())
            if (std::abs(room->transform().position().x - x) < 0.01f)
                return room;
        ADD_FAILURE() << "no room at x " << x;
        return nullptr;
    }
    static ToiletBudgetManager& Fees(ToiletRoom& room) {
        return *room.gameObject().GetComponent<ToiletBudgetManager>();
    }
    static engine::GameObject& Area(ToiletRoom& room) {
        std::vector<engine::Transform*> all;
        room.gameObject().GetComponentsInChildren(all, true);
        for (engine::Transform* t : all)
            if (t->gameObject().CompareTag("ToiletCollectingMoneyArea"))
                return t->gameObject();
        ADD_FAILURE() << "no collecting area";
        return room.gameObject();
    }
    void Reveal(ToiletRoom& room) {
        room.UnlockRoom();
        Frames(kRevealFrames);
    }

    FakeCustomer& Customer(ToiletRoom& room, int fee) {
        auto& customer = scene->CreateGameObject("customer").AddComponent<FakeCustomer>();
        customer.money = fee;
        customer.transform().SetPosition(room.customerDestinationExitTransform()->position());
        return customer;
    }
    void Pay(ToiletRoom& room, int fee) { room.PayToiletFee(Customer(room, fee)); }

    // The player, steered by a finger on the joystick.
    PlayerSteering& Steering() {
        if (!steering) {
            steering.emplace(Player::Instance()->transform());
            feed.emplace(engine::Input(), *steering);
            scene->AddSystem(engine::FrameStage::Input, *feed);
        }
        return *steering;
    }
    // Walks until `arrived` holds, or fails after a few seconds.
    template <class Arrived> bool WalkUntil(const glm::vec3& point, Arrived arrived, float within = 0.15f) {
        Steering().WalkTo(point, within);
        for (int frame = 0; frame < 600; ++frame) {
            if (arrived())
                return true;
            Frames(1);
        }
        return arrived();
    }
    bool WalkTo(const glm::vec3& point) {
        return WalkUntil(point, [this] { return !steering->walking(); });
    }
    bool WalkOnto(ToiletRoom& room) {
        return WalkUntil(Area(room).transform().position(), [&] { return Fees(room).totalPaidMoney() == 0; });
    }
    // Off the pile, a step toward the player's start.
    bool StepOff(ToiletRoom& room) {
        return WalkTo(Area(room).transform().position() + glm::vec3(0, 0, 2.0f));
    }

    std::vector<engine::GameObject*> FlyingIcons() {
        std::vector<engine::GameObject*> icons;
        auto* placeholder =
            dynamic_cast<engine::GameObject*>(scene->FindByContentId("money_icon_placeholder"));
        for (engine::Transform* child : placeholder->transform().children())
            if (child->gameObject().activeSelf())
                icons.push_back(&child->gameObject());
        return icons;
    }
    static glm::vec3 Cell(ToiletBudgetManager& fees, int n) {
        IAssemblyLayoutGroup* grid = fees.layoutGroup();
        Vector3Int index;
        for (int i = 0; i < n && !grid->IsFull(index); ++i)
            index = grid->CalculateNextIndex(index);
        return grid->GetNextLayoutElement(index).position;
    }

    engine::ScopedInput input;
    std::optional<PlayerSteering> steering;
    std::optional<engine::InputFeed> feed;
    PPrefInt* money = nullptr;
    IntVariable* unit = nullptr;
};

TEST_F(ToiletFeesTest, APaymentShowsThreeBillsAUnitAndTheRebuiltPileOneAUnit) {
    unit->SetValue(5);
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    Pay(*room, 10);
    EXPECT_EQ(Fees(*room).moneyStack().size(), 6u);
    EXPECT_EQ(room->totalToiletFee(), 10);
    Frames(kBillFlightFrames);
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(glm::length(Fees(*room).moneyStack()[static_cast<size_t>(i)]->transform().position() -
                              Cell(Fees(*room), i)),
                  1e-4f)
            << "bill " << i << " landed on its cell";

    Relaunch();
    unit->SetValue(5);
    room = RoomAt(2);
    Frames(1);
    EXPECT_EQ(room->totalToiletFee(), 10);
    EXPECT_EQ(Fees(*room).moneyStack().size(), 2u) << "ceil(10 / 5) bills, without animation";
    EXPECT_EQ(Fees(*room).moneyStack().back()->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(ToiletFeesTest, TheLandedFeesPileUpAndBillsBeyondTheGridStackOnItsLastCell) {
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    ToiletBudgetManager& fees = Fees(*room);
    const int normal = assets->Find<IntVariable>("normal_guest_pay")->Value();
    const int vip = assets->Find<IntVariable>("vip_guest_pay")->Value();
    struct Case {
        int fee;
        size_t pile;
    };
    for (const Case c : {Case{normal, 15}, Case{vip, 60}, Case{normal, 75}}) {
        Pay(*room, c.fee);
        EXPECT_EQ(fees.moneyStack().size(), c.pile) << "a fee of " << c.fee;
    }
    EXPECT_EQ(room->totalToiletFee(), 2 * normal + vip);
    Frames(kBillFlightFrames);
    const glm::vec3 last = Cell(fees, 59);
    std::set<std::tuple<float, float, float>> cells;
    for (size_t i = 0; i < fees.moneyStack().size(); ++i) {
        const glm::vec3 at = fees.moneyStack()[i]->transform().position();
        if (i < 60)
            cells.insert({at.x, at.y, at.z});
        else
            EXPECT_LT(glm::length(at - last), 1e-4f) << "bill " << i << " stacks at the last cell";
    }
    EXPECT_EQ(cells.size(), 60u) << "the first 60 bills take the 60 cells";
}

TEST_F(ToiletFeesTest, WalkingOntoThePileTakesTheWholeTotalAtOnceAndIconsFlyIntoTheDisplay) {
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    Pay(*room, 5);
    Pay(*room, 15);
    Frames(kBillFlightFrames);
    const int before = money->Get();
    engine::AudioSource* sound = Fees(*room).gameObject().GetComponentInChildren<engine::AudioSource>(true);

    ASSERT_TRUE(WalkOnto(*room)) << "the player never reached the pile";
    EXPECT_EQ(money->Get(), before + 20) << "in the frame the player stepped on";
    EXPECT_TRUE(Fees(*room).moneyStack().empty());
    EXPECT_EQ(FlyingIcons().size(), 60u) << "one icon per bill's mesh";
    (void)sound;

    Frames(kIconFlightFrames);
    EXPECT_TRUE(FlyingIcons().empty()) << "every icon went back to its pool";
    EXPECT_EQ(MoneyUI::Instance()->moneyText()->text(), std::to_string(before + 20));
}

} // namespace
