// Fees on the real level: customers pay bills onto their room's pile, the player walks onto the
// pile and the whole amount joins its money at once while icons fly into the money display. No fee
// is made, lost or counted twice, whatever the save or the tuning holds.

#include "core/ObjectHolder.h"
#include "data/PreferenceAsset.h"
#include "data/Variable.h"
#include "engine/audio/AudioClip.h"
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

// Tests reach the pile in two ways: Pay hands a room its fee directly, with no customer walking
// in, while collecting goes through the real player, steered by simulated input onto the
// collecting area. The room, fee manager and asset pointers belong to one launch, so after
// Relaunch a test has to look its room up again before using it.
class ToiletFeesTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        Find();
        Frames(1); // the rooms load their saves
    }
    // The scene still refers to the feed as one of its systems, and the feed, a member of this
    // class, is destroyed before the base fixture's members. It therefore has to leave the scene
    // first. A test that never walked has no feed to remove.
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
    // Plays a quit and a new start. The pause comes first so that the game can write its saves.
    // The feed then leaves the old scene while that scene still exists, and the steering goes too,
    // because it was built on the old player's transform; the next walk makes both anew.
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
    // The fee manager knows its grid only through the layout interface, so a cast across to the
    // component type is needed to reach the game object, which also carries the audio source.
    static engine::AudioSource& Sound(ToiletRoom& room) {
        auto* grid = dynamic_cast<engine::Component*>(Fees(room).layoutGroup());
        return *grid->gameObject().GetComponent<engine::AudioSource>();
    }
    // Found by tag among the room's descendants. If none has the tag, the room's own object is
    // returned, so the reference stays valid and the recorded failure is what shows.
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

    // Makes a new customer for each payment, placed at the room's exit point. It stays in the
    // scene afterwards, so several payments in one test leave several customers.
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
    // Success means that the manager's total is zero, not that the player arrived. With a pile
    // that is already empty this returns true before a single frame has run, so a test of an empty
    // pile has to use WalkTo.
    bool WalkOnto(ToiletRoom& room) {
        return WalkUntil(Area(room).transform().position(), [&] { return Fees(room).totalPaidMoney() == 0; });
    }
    // Off the pile, a step toward the player's start.
    bool StepOff(ToiletRoom& room) {
        return WalkTo(Area(room).transform().position() + glm::vec3(0, 0, 2.0f));
    }

    // Icons live under the placeholder whether in use or not, and a released one is inactive.
    // Counting the active children therefore gives those still in the air.
    std::vector<engine::GameObject*> FlyingIcons() {
        std::vector<engine::GameObject*> icons;
        auto* placeholder =
            dynamic_cast<engine::GameObject*>(scene->FindByContentId("money_icon_placeholder"));
        for (engine::Transform* child : placeholder->transform().children())
            if (child->gameObject().activeSelf())
                icons.push_back(&child->gameObject());
        return icons;
    }
    // Steps the grid's own index n times from its default, so 0 gives the first cell and 14 the
    // fifteenth. The walk stops early once the grid is full, so a larger n cannot run past its
    // end.
    static glm::vec3 Cell(ToiletBudgetManager& fees, int n) {
        IAssemblyLayoutGroup* grid = fees.layoutGroup();
        Vector3Int index;
        for (int i = 0; i < n && !grid->IsFull(index); ++i)
            index = grid->CalculateNextIndex(index);
        return grid->GetNextLayoutElement(index).position;
    }

    engine::ScopedInput input;
    // Declared before the feed on purpose: members are destroyed in reverse order, so the feed
    // goes before the steering it was built on.
    std::optional<PlayerSteering> steering;
    std::optional<engine::InputFeed> feed;
    PPrefInt* money = nullptr;
    IntVariable* unit = nullptr;
};

TEST_F(ToiletFeesTest, APaymentShowsThreeBillsAUnitAndTheRebuiltPileOneAUnit) {
    unit->SetValue(5);
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    // 10 at a unit of 5 is 2 units, and with three bills for each the pile gets 6. The fee itself
    // stays 10: the bills are only its picture.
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
    // The unit was looked up again by the relaunch, so the test's value is set once more, before
    // the frame in which the rooms load their saves and the pile is rebuilt.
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
    // The pile sizes are running totals: 15 bills, then 45 more for the larger fee, then 15 again.
    // The second payment fills the 60 cells exactly, so the whole third payment lies beyond the
    // grid.
    for (const Case c : {Case{normal, 15}, Case{vip, 60}, Case{normal, 75}}) {
        Pay(*room, c.fee);
        EXPECT_EQ(fees.moneyStack().size(), c.pile) << "a fee of " << c.fee;
    }
    EXPECT_EQ(room->totalToiletFee(), 2 * normal + vip);
    Frames(kBillFlightFrames);
    const glm::vec3 last = Cell(fees, 59);
    // A set drops equal positions, so 60 entries from the first 60 bills mean that no two of them
    // share a place.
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

    ASSERT_TRUE(WalkOnto(*room)) << "the player never reached the pile";
    EXPECT_EQ(money->Get(), before + 20) << "in the frame the player stepped on";
    EXPECT_TRUE(Fees(*room).moneyStack().empty());
    EXPECT_TRUE(Sound(*room).isPlaying());
    EXPECT_EQ(Sound(*room).clip(), assets->Find<engine::AudioClip>("sound_cash_clip"));
    // Read before another frame runs, while none of the icons has landed. The fees of 5 and 15
    // laid 15 and 45 bills, which makes the 60 expected here.
    const std::vector<engine::GameObject*> icons = FlyingIcons();
    ASSERT_EQ(icons.size(), 60u) << "an icon for each bill's mesh";

    // Each icon starts where its bill is seen and ends on the display's money icon.
    auto* rect = icons.front()->GetComponent<engine::RectTransform>();
    const MoneyUI& display = *MoneyUI::Instance();
    // The money icon's screen point is converted into the flying icon's own anchored space; only
    // then can the two positions be subtracted.
    const glm::vec2 target = display.iconSpace().AnchoredPositionAt(*rect, display.moneyIconScreenPoint());
    const float startDistance = glm::length(rect->anchoredPosition() - target);
    EXPECT_GT(startDistance, 100.0f);
    float closest = startDistance;
    // The distance is taken before each frame, since an icon that lands and is released within a
    // frame can no longer be measured as active. The closest reading may thus be a frame short of
    // the target, which the tolerance of 5 allows for.
    for (int frame = 0; frame < kIconFlightFrames && icons.front()->activeSelf(); ++frame) {
        closest = std::min(closest, glm::length(rect->anchoredPosition() - target));
        Frames(1);
    }
    EXPECT_LT(closest, 5.0f) << "the icon reached the money icon";
    Frames(kIconFlightFrames);
    EXPECT_TRUE(FlyingIcons().empty()) << "every icon went back to its pool";
    EXPECT_EQ(MoneyUI::Instance()->moneyText()->text(), std::to_string(before + 20));
    // The pulse, 60 loops long, stops with the last icon rather than running on.
    engine::Transform& container = MoneyUI::Instance()->moneyContainer()->transform();
    // One punch lasts 0.125 s, or 8 frames, so 16 frames would show at least one swing of a pulse
    // that was still looping.
    for (int frame = 0; frame < 16; ++frame) {
        EXPECT_EQ(container.localScale(), glm::vec3(1.0f)) << "frame " << frame;
        Frames(1);
    }
}

TEST_F(ToiletFeesTest, StandingOnThePileCollectsOnlyWhenThePlayerStepsOnAgain) {
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    Pay(*room, 5);
    ASSERT_TRUE(WalkOnto(*room));
    const int afterFirst = money->Get();

    Pay(*room, 15);
    // Nearly two seconds, far longer than the bills need to land, so the fee is certainly lying
    // under the player and still has to stay uncollected.
    Frames(120);
    EXPECT_EQ(room->totalToiletFee(), 15)
        << "a player standing on the pile does not collect what comes later";
    EXPECT_EQ(money->Get(), afterFirst);

    ASSERT_TRUE(StepOff(*room));
    EXPECT_EQ(room->totalToiletFee(), 15);
    ASSERT_TRUE(WalkOnto(*room));
    EXPECT_EQ(money->Get(), afterFirst + 15);
}

TEST_F(ToiletFeesTest, AnEmptyPileCollectsNothingSilently) {
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    const int before = money->Get();
    EXPECT_EQ(room->CollectToiletFee(*Player::Instance()), 0);
    ASSERT_TRUE(WalkTo(Area(*room).transform().position()));
    Frames(10);
    EXPECT_EQ(money->Get(), before);
    EXPECT_FALSE(Sound(*room).isPlaying());
    EXPECT_TRUE(FlyingIcons().empty());
}

// A pile of one bill pulses the display once, for the whole of the punch.
TEST_F(ToiletFeesTest, AOneBillPilePunchesTheDisplayOnce) {
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    // Paying a fee of 1 would show three bills. Writing the total and relaunching has the pile
    // rebuilt at one bill a unit, which gives the single bill this test needs.
    room->SetTotalToiletFee(1);
    Relaunch();
    room = RoomAt(2);
    Frames(kRevealFrames);
    ASSERT_EQ(Fees(*room).moneyStack().size(), 1u);
    engine::Transform& container = MoneyUI::Instance()->moneyContainer()->transform();

    ASSERT_TRUE(WalkOnto(*room));
    int pulsingFrames = 0;
    int pulses = 0;
    bool pulsing = false;
    // 100 frames cover the longest flight of about 77 and the punch of 8 after it. A pulse is
    // counted where the scale leaves one, so a punch that restarted after coming to rest would
    // count as a second.
    for (int frame = 0; frame < kIconFlightFrames + 20; ++frame) {
        Frames(1);
        const bool now = container.localScale() != glm::vec3(1.0f);
        pulses += now && !pulsing;
        pulsingFrames += now;
        pulsing = now;
    }
    EXPECT_EQ(pulses, 1);
    EXPECT_GE(pulsingFrames, 7) << "0.125 s at 64 frames a second: the punch was not cut short";
    EXPECT_EQ(container.localScale(), glm::vec3(1.0f));
}

// Faults that the pile must not have.

// Bills taken back while they still jump stop where they are: the pool hands them to the next
// payment, and a jump left running would carry a bill off the next owner's pile.
TEST_F(ToiletFeesTest, BillsCollectedInFlightStopAndServeTheNextPileCleanly) {
    ToiletRoom* room = RoomAt(2);
    ToiletRoom* other = RoomAt(6);
    Reveal(*room);
    Reveal(*other);
    const glm::vec3 area = Area(*room).transform().position();
    // Waits just short of the pile, so that the rest of the walk takes less time than the bills'
    // half second in the air.
    ASSERT_TRUE(WalkTo(area + glm::vec3(0.0f, 0.0f, 1.6f)));
    Frames(20);
    Pay(*room, 5);
    // Collecting empties the manager's stack, so the bills are remembered here to be examined once
    // they are back in the pool.
    std::vector<engine::GameObject*> bills;
    for (const auto& bill : Fees(*room).moneyStack())
        bills.push_back(bill.Get());
    ASSERT_TRUE(WalkUntil(area, [&] { return room->totalToiletFee() == 0; }));
    std::vector<glm::vec3> left;
    for (engine::GameObject* bill : bills) {
        EXPECT_FALSE(bill->activeSelf()) << "back in the pool";
        left.push_back(bill->transform().position());
    }
    // Checks the premise of the test: bills that had already landed would stay still anyway, and
    // the comparison below would prove nothing.
    ASSERT_NE(left.front().y, Cell(Fees(*room), 14).y) << "collected before the bills landed";
    Frames(kBillFlightFrames);
    for (size_t i = 0; i < bills.size(); ++i)
        EXPECT_EQ(bills[i]->transform().position(), left[i]) << "idle bill " << i << " kept moving";

    Pay(*other, 5);
    Frames(kBillFlightFrames);
    ToiletBudgetManager& next = Fees(*other);
    for (size_t i = 0; i < next.moneyStack().size(); ++i)
        EXPECT_LT(glm::length(next.moneyStack()[i]->transform().position() - Cell(next, static_cast<int>(i))),
                  1e-4f)
            << "bill " << i;
}

// However often the fee manager is switched off and on, and the room's unlock raised, the pile
// shows its total once, and the cell list stays one grid long.
TEST_F(ToiletFeesTest, ThePileIsBuiltOnceAndListensOnlyWhileEnabled) {
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    ToiletBudgetManager& fees = Fees(*room);
    // The room is already revealed, so changing the total does not by itself build a pile; only
    // the unlock event raised below does.
    room->SetTotalToiletFee(10);
    fees.SetEnabled(false);
    room->OnUnlockRoom.Invoke();
    EXPECT_TRUE(fees.moneyStack().empty()) << "a disabled manager does not listen";
    // The first pass disables a manager that is already disabled, so repeating a state is covered
    // along with changing it. The loop ends with the manager enabled.
    for (int i = 0; i < 3; ++i) {
        fees.SetEnabled(false);
        fees.SetEnabled(true);
    }
    room->OnUnlockRoom.Invoke();
    EXPECT_EQ(fees.moneyStack().size(), 10u) << "one listener, whatever the switching";
    room->OnUnlockRoom.Invoke();
    EXPECT_EQ(fees.moneyStack().size(), 10u) << "a pile that shows is not built again";

    ASSERT_TRUE(WalkOnto(*room));
    room->OnUnlockRoom.Invoke();
    // Five payments of 15 bills make 75. Had the repeated unlocks lengthened the cell list, bills
    // 60 to 74 would find cells of their own instead of sharing the last one.
    for (int i = 0; i < 5; ++i)
        Pay(*room, 5);
    ASSERT_EQ(fees.moneyStack().size(), 75u);
    Frames(kBillFlightFrames);
    for (size_t i = 60; i < 75; ++i)
        EXPECT_LT(glm::length(fees.moneyStack()[i]->transform().position() - Cell(fees, 59)), 1e-4f)
            << "bill " << i << " beyond the grid";
}

TEST_F(ToiletFeesTest, AFeePaidBeforeTheRoomWasEverUnlockedFindsItsCells) {
    ToiletRoom* room = RoomAt(-2);
    ASSERT_FALSE(room->isUnlocked());
    // The payment goes straight to a room that has never raised its unlock event, so the cells
    // cannot depend on that event having come first.
    Pay(*room, 5);
    ASSERT_EQ(Fees(*room).moneyStack().size(), 15u);
    Frames(kBillFlightFrames);
    EXPECT_LT(glm::length(Fees(*room).moneyStack().front()->transform().position() - Cell(Fees(*room), 0)),
              1e-4f);
    EXPECT_EQ(room->totalToiletFee(), 5);
}

TEST_F(ToiletFeesTest, ANegativeSavedFeeCountsAsNothingOnceSaid) {
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    room->SetTotalToiletFee(-40); // as a damaged save would hold it
    // The path is taken now because this room belongs to the launch about to end. The log capture
    // likewise starts before the relaunch, since the error is raised while the save loads.
    const std::string file = room->FilePath();
    engine::LogCapture log;
    Relaunch();
    room = RoomAt(2);
    Frames(kRevealFrames);
    EXPECT_EQ(room->totalToiletFee(), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(file)) << "the line names the file";
    EXPECT_TRUE(Fees(*room).moneyStack().empty());

    // Had the -40 been kept, this payment would leave the total at -35 and there would be nothing
    // to collect.
    Pay(*room, 5);
    EXPECT_EQ(room->totalToiletFee(), 5) << "the next fee is not eaten by the debt";
    const int before = money->Get();
    ASSERT_TRUE(WalkOnto(*room));
    EXPECT_EQ(money->Get(), before + 5);
}

TEST_F(ToiletFeesTest, AUnitOfNothingCountsAsOne) {
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    for (int value : {0, -3}) {
        unit->SetValue(value);
        // The pile carries over from the first value to the second, so the bills are counted as a
        // difference: from 0 to 15, then from 15 to 30.
        const size_t before = Fees(*room).moneyStack().size();
        Pay(*room, 5);
        EXPECT_EQ(Fees(*room).moneyStack().size() - before, 15u) << "unit " << value;
    }
    EXPECT_EQ(room->totalToiletFee(), 10);
}

TEST_F(ToiletFeesTest, FeesAndMoneyStopAtTheLargestAmountAndSaySoOnce) {
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    ToiletRoom* room = RoomAt(2);
    Reveal(*room);
    engine::LogCapture log;
    // Only 2 short of the limit, so the first fee of 5 overshoots by 3 and is cut with an error.
    // The second finds the total already full and must add neither money nor another line.
    room->SetTotalToiletFee(kMost - 2);
    Pay(*room, 5);
    Pay(*room, 5);
    EXPECT_EQ(room->totalToiletFee(), kMost);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);

    // With room for just 1 more, the player collects the largest possible fee and the sum has to
    // stop at the limit instead of wrapping to a negative amount. The log count is cumulative: one
    // line from the room and one from the budget.
    money->Set(kMost - 1);
    ASSERT_TRUE(WalkOnto(*room));
    EXPECT_EQ(money->Get(), kMost);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u) << "the budget says so as well";

    // At one bill a unit this total would ask for over two billion bills on loading, so the
    // rebuilt pile has to stop at its cap.
    room->SetTotalToiletFee(kMost);
    Relaunch();
    room = RoomAt(2);
    Frames(1);
    EXPECT_EQ(Fees(*room).moneyStack().size(), ToiletBudgetManager::kMostBillsShown)
        << "the pile of a fortune is a picture of it";
}

} // namespace
