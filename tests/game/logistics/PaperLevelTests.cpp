// The paper loop played on the real level: the player walks (arrow keys) to the desk, collects
// rolls, walks to a room's filling area and stocks it; customers are fakes that use paper up.

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/logistics/PaperLevelSupport.h"
#include "game/rooms/FakeCustomer.h"

namespace {

// Collects the frame times at which a count grew.
struct Arrivals {
    std::vector<double> times;
    int last = 0;
    // A count that grows by several in one frame records that time once for each: going from 1 to
    // 3 at 2.0 s adds 2.0 twice.
    void Note(int now, double time) {
        for (; last < now; ++last)
            times.push_back(time);
        // A falling count records nothing but lowers the baseline, so later growth from the lower
        // count is noted again.
        last = now;
    }
};

TEST_F(PaperLevelTest, TheDeskHandsOneRollPerWaitToThePlayerStandingInItsVolume) {
    // Game time is not negative, so -1 stands for "not entered yet" until the handler stores the
    // time.
    double enteredAt = -1.0;
    engine::Scene* s = scene;
    auto* entered = &enteredAt;
    player->onEnterToiletPaperDesk().Subscribe(Player::ColliderEvent::Handler::Lambda(
        entered, [entered, s](engine::Collider&) { *entered = s->time().time; }));
    const glm::vec3 area = DeskArea();
    const glm::vec3 target = area;
    // The walk ends at the enter event and not at the middle of the area, because the wait is
    // measured from the entry. The frame limit keeps a player who never arrives from hanging the
    // test.
    while (enteredAt < 0.0 && frame < 600)
        Frame(&target);
    ASSERT_GE(enteredAt, 0.0) << "the player never reached the desk";
    engine::GameObject& bar = desk->progressBar()->gameObject();
    EXPECT_TRUE(bar.activeSelf()) << "the bar shows for the player";
    Arrivals rolls;
    // With a wait of 0.5 s, rolls fall due 0.5, 1.0, 1.5 and 2.0 s after the entry. Stopping at
    // 2.2 s takes in these four and leaves out the one at 2.5 s.
    while (scene->time().time < enteredAt + 2.2) {
        // The player goes on to the middle of the area while the wait runs, and the keys are
        // released once it is there.
        Frame(Near(area) ? nullptr : &target);
        rolls.Note(stack->count(), scene->time().time);
        const double waited = scene->time().time - enteredAt;
        EXPECT_LE(desk->progress()->value(), 0.5f);
        EXPECT_GE(desk->progress()->value(), 0.0f);
        EXPECT_TRUE(desk->IsWaiting(*player)) << waited;
    }
    ASSERT_EQ(rolls.times.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        // The first frame at or after each multiple of the wait.
        const double due = enteredAt + 0.5 * static_cast<double>(k + 1);
        // For an entry at 3.0 s the first roll must show at 3.5 s or less than one frame later.
        // The small margin of 1e-9 absorbs rounding in the summed time.
        EXPECT_GE(rolls.times[k], due - 1e-9) << "roll " << k;
        EXPECT_LT(rolls.times[k], due + kFrame - 1e-9) << "roll " << k;
    }
}

TEST_F(PaperLevelTest, LeavingTheDeskBeforeTheWaitEndsStartsTheWaitAgain) {
    double enteredAt = -1.0;
    engine::Scene* s = scene;
    auto* entered = &enteredAt;
    player->onEnterToiletPaperDesk().Subscribe(Player::ColliderEvent::Handler::Lambda(
        entered, [entered, s](engine::Collider&) { *entered = s->time().time; }));
    const glm::vec3 inside = DeskArea();
    const glm::vec3 outside = inside + glm::vec3(3.0f, 0.0f, 0.0f); // back the way it came
    while (enteredAt < 0.0 && frame < 600)
        Frame(&inside);
    const double first = enteredAt;
    double exitedAt = -1.0;
    auto* exited = &exitedAt;
    player->onExitToiletPaperDesk().Subscribe(Player::ColliderEvent::Handler::Lambda(
        exited, [exited, s](engine::Collider&) { *exited = s->time().time; }));
    // The first entry is kept in `first` and the mark is cleared, so the loop further down waits
    // for a new entry and does not end on the old one.
    enteredAt = -1.0;
    WalkTo(outside);
    ASSERT_GE(exitedAt, first);
    EXPECT_LT(exitedAt - first, 0.5) << "left before the first roll was due";
    EXPECT_EQ(stack->count(), 0);
    EXPECT_FALSE(desk->IsWaiting(*player));
    EXPECT_FALSE(desk->progressBar()->gameObject().activeSelf()) << "the bar goes with the player";
    // `frame` counts through the whole test and does not restart for each loop, so later loops
    // need higher limits.
    while (enteredAt < 0.0 && frame < 1200)
        Frame(&inside);
    ASSERT_GE(enteredAt, 0.0);
    const double second = enteredAt;
    Arrivals rolls;
    // The loop runs one frame past the moment the roll is due, so the frame that delivers it is
    // included.
    while (scene->time().time < second + 0.5 + kFrame) {
        Frame(Near(inside) ? nullptr : &inside);
        rolls.Note(stack->count(), scene->time().time);
    }
    ASSERT_EQ(rolls.times.size(), 1u) << "the first visit gave nothing";
    // Had the time from the first visit been kept, the roll would come less than 0.5 s after the
    // second entry and fail here.
    EXPECT_GE(rolls.times[0], second + 0.5 - 1e-9) << "the wait started over at the second entry";
}

// A staff member that is not the player: its wait shows on no bar.
class FakeStaff : public engine::Component, public IStaff {
public:
    engine::Event<void()>& onCleanToilet() override { return clean; }
    engine::Event<void()>& onCleanToiletCompleted() override { return cleaned; }
    engine::Event<void(engine::GameObject*)>& onAddToiletPaper() override { return add; }
    engine::Event<engine::GameObject*()>& onGetToiletPaper() override { return get; }
    engine::Transform* staffTransform() override { return &transform(); }
    PPrefFloat* cleaningDuration() override { return nullptr; }
    void OnCleanToilet() override {}
    void OnCleanToiletCompleted() override {}
    // The roll is passed to whoever subscribed to `add`. Without a subscriber nobody keeps it,
    // which is the case the next test begins with.
    void OnAddToiletPaper(engine::GameObject* roll) override { add.Invoke(roll); }
    engine::GameObject* GetToiletPaper() override { return nullptr; }

    engine::Event<void()> clean, cleaned;
    engine::Event<void(engine::GameObject*)> add;
    engine::Event<engine::GameObject*()> get;
};

TEST_F(PaperLevelTest, TheDeskBarIsThePlayersAndAStaffMemberNobodyCarriesForGetsNoRoll) {
    Frame();
    auto& helper = scene->CreateGameObject("Helper").AddComponent<FakeStaff>();
    // The helper is announced to the desk directly, so it needs neither a collider nor a walk to
    // the area.
    desk->EnterToiletPaperDeskArea(helper);
    EXPECT_FALSE(desk->progressBar()->gameObject().activeSelf()) << "not the player: no bar";
    const int idle = desk->toiletPaperPool()->Count();
    // Waits end at 0.5 and 1.0 s within this time, both without a taker, and the idle count must
    // come out unchanged.
    IdleFor(1.1);
    EXPECT_EQ(desk->toiletPaperPool()->Count(), idle) << "rolls without a taker went back";

    auto* got = &heldElsewhere;
    // The roll is listed in the same call that hands it over, because the invariants are checked
    // right after each frame and would otherwise miss one hinged roll.
    helper.add.Subscribe(engine::Event<void(engine::GameObject*)>::Handler::Lambda(
        got, [got](engine::GameObject* roll) { got->push_back(roll); }));
    // This carries the helper's time from 1.1 to about 1.6 s, which takes in only the wait ending
    // at 1.5 s, hence exactly one roll.
    IdleFor(0.5);
    EXPECT_EQ(heldElsewhere.size(), 1u);
    EXPECT_FALSE(desk->progressBar()->gameObject().activeSelf());
    desk->ExitToiletPaperDeskArea(helper);
}

TEST_F(PaperLevelTest, ThePlayerStocksARoomOneRollPerIntervalUntilItIsFull) {
    // This launches the game anew, so the room and its paper manager are looked up only
    // afterwards. The fixture renews the player, the stack and the desk itself.
    LaunchWithRoom(1, 0);
    Idle(kRevealFrames);
    ToiletRoom* room = Room(1);
    ToiletRoomPaperManager* paper = Paper(room);
    // The room has no paper count before its reveal is over, so a null here would mean the frames
    // above were too few.
    ASSERT_NE(paper->toiletPaperProgress(), nullptr) << "revealed";
    WalkTo(DeskArea());
    // Seven rolls are two more than the room holds, so the stack still has some to offer once the
    // room is full.
    while (stack->count() < 7 && frame < 2000)
        Frame();
    ASSERT_EQ(stack->count(), 7);

    const glm::vec3 area = FillingArea(1);
    Arrivals fills;
    std::vector<double> attempts;
    while (paper->shownCount() < 5 && frame < 3000) {
        Frame(Near(area) ? nullptr : &area);
        fills.Note(paper->shownCount(), scene->time().time);
    }
    ASSERT_EQ(paper->shownCount(), 5);
    EXPECT_EQ(stack->count(), 2);
    for (size_t k = 1; k < fills.times.size(); ++k)
        EXPECT_GE(fills.times[k] - fills.times[k - 1], 0.25 - 1e-6) << "fill " << k;
    // A roll counts as shown while it is still on its way to the slot, so positions are compared
    // only after this pause.
    IdleFor(0.4); // every roll has landed
    for (int k = 0; k < 5; ++k) {
        const glm::vec3 at = paper->shownRoll(k)->transform().position();
        EXPECT_LT(glm::distance(at, paper->GetLayoutElement(k).position), 1e-3f)
            << "roll " << k << " on slot " << k;
    }

    // Full: nothing is asked of the player, so no fill sound, and the attempts still keep time.
    engine::AudioSource* audio = player->gameObject().GetComponent<engine::AudioSource>();
    ASSERT_NE(audio, nullptr);
    audio->SetClip(nullptr); // a fill sound would set it again
    double attempt = stack->lastFillAttempt();
    for (int i = 0; i < 64; ++i) {
        Frame();
        EXPECT_EQ(audio->clip(), nullptr) << "no fill sound for a full room";
        // A changed time is the only sign of a refused attempt, since neither the stack nor the
        // room changes. Each one is noted once, with its distance from the one before.
        if (stack->lastFillAttempt() != attempt) {
            EXPECT_GE(stack->lastFillAttempt() - attempt, 0.25 - 1e-6);
            attempts.push_back(stack->lastFillAttempt());
            attempt = stack->lastFillAttempt();
        }
    }
    EXPECT_GE(attempts.size(), 3u) << "a full room is still tried once an interval";
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(paper->shownCount(), 5);

    FakeCustomer& guest = scene->CreateGameObject("Guest").AddComponent<FakeCustomer>();
    // One used roll leaves four shown and makes room for a single refill, which takes the stack
    // from 2 to 1.
    guest.paper = 1;
    paper->ConsumeToiletPaper(guest);
    const double consumedAt = scene->time().time;
    const double lastAttempt = stack->lastFillAttempt();
    while (paper->shownCount() < 5 && frame < 4000)
        Frame();
    EXPECT_EQ(stack->count(), 1);
    EXPECT_GE(stack->lastFillAttempt(), lastAttempt + 0.25 - 1e-6)
        << "a full interval after the refused attempt";
    // The refill comes with the first attempt that is both a full interval after the last one and
    // not before the use. With a last attempt at 10.0 s and a use at 10.1 s it must fall between
    // 10.25 and 10.27 s.
    EXPECT_LE(stack->lastFillAttempt(), std::max(consumedAt, lastAttempt + 0.25) + 0.02 + 1e-6);
}

TEST_F(PaperLevelTest, ASavedRoomShowsItsRollsAndEmptiesFromTheTop) {
    LaunchWithRoom(2, 3);
    ToiletRoom* room = Room(2);
    ToiletRoomPaperManager* paper = Paper(room);
    Idle(kRevealFrames);
    ASSERT_NE(paper->toiletPaperProgress(), nullptr);
    ASSERT_EQ(paper->shownCount(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(
            glm::distance(paper->shownRoll(k)->transform().position(), paper->GetLayoutElement(k).position),
            1e-4f);
    engine::Text* text = Child(room, "paper_bar_text")->gameObject().GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "3/5");
    EXPECT_TRUE(Child(room, "paper_bar")->gameObject().activeSelf());

    // Slots 0..2 hold rolls; a use of 2 frees the two highest, and the next roll goes on slot 1.
    engine::GameObject* lowest = paper->shownRoll(0);
    FakeCustomer& guest = scene->CreateGameObject("Guest").AddComponent<FakeCustomer>();
    guest.paper = 2;
    paper->ConsumeToiletPaper(guest);
    Frame();
    EXPECT_EQ(paper->shownCount(), 1);
    EXPECT_EQ(paper->shownRoll(0), lowest);
    EXPECT_EQ(room->toiletPaper(), 1);
    EXPECT_EQ(text->text(), "1/5");

    WalkTo(DeskArea());
    while (stack->count() < 1 && frame < 2000)
        Frame();
    const glm::vec3 area = FillingArea(2);
    while (paper->shownCount() < 2 && frame < 3000)
        Frame(Near(area) ? nullptr : &area);
    ASSERT_EQ(paper->shownCount(), 2);
    EXPECT_EQ(text->text(), "2/5");
    IdleFor(0.4);
    EXPECT_LT(glm::distance(paper->shownRoll(1)->transform().position(), paper->GetLayoutElement(1).position),
              1e-3f);
}

TEST_F(PaperLevelTest, CarryingSwitchesThePoseAndACleaningShrinksTheStackAwayAndBack) {
    ASSERT_NE(player->animator(), nullptr);
    auto state = [this] {
        const engine::Animator* animator = player->animator(); // the current launch's
        // The arms layer holds the carrying pose.
        const auto next = animator->GetNextAnimatorStateInfo(1);
        // During a transition the pose being entered is reported, otherwise the current one. The
        // checks can thus follow a change by two frames without waiting for a blend to end.
        return std::string(next.name.empty() ? animator->GetCurrentAnimatorStateInfo(1).name : next.name);
    };
    WalkTo(DeskArea());
    while (stack->count() < 1 && frame < 2000)
        Frame();
    Idle(2);
    EXPECT_EQ(state(), "Carry");
    while (stack->count() < 3 && frame < 2000)
        Frame();
    IdleFor(0.4);

    player->OnCleanToilet();
    EXPECT_FALSE(player->gameObject().activeSelf());
    // While the cleaning lasts the rolls hang on the temporary holder and are kinematic, so
    // physics does not pull them about as the holder shrinks.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(stack->rollAt(k)->transform().parent(), stack->temporaryHolder());
        EXPECT_TRUE(stack->rollAt(k)->rigidbody()->isKinematic());
    }
    // One second is twice the desk's wait, so an active player would have received rolls in this
    // time. The unchanged count of 3 shows that the pause holds.
    IdleFor(1.0);
    EXPECT_EQ(stack->temporaryHolder()->localScale(), glm::vec3(0.0f));
    EXPECT_EQ(stack->count(), 3) << "an inactive player takes nothing from the desk";

    player->OnCleanToiletCompleted();
    IdleFor(1.0);
    EXPECT_EQ(stack->temporaryHolder()->localScale(), glm::vec3(1.0f));
    // The stack is a chain of hinges: roll 0 is tied to the anchored body and each roll above to
    // the one beneath it. `below` moves up with the loop, so a wrong order after the return is
    // caught at the roll where it starts.
    engine::Rigidbody* below = stack->anchoredBody();
    for (int k = 0; k < 3; ++k) {
        ToiletPaper* roll = stack->rollAt(k);
        EXPECT_EQ(roll->transform().parent(), stack->holder());
        EXPECT_FALSE(roll->rigidbody()->isKinematic());
        EXPECT_EQ(roll->hingeJoint()->connectedBody(), below) << "roll " << k;
        EXPECT_TRUE(roll->hingeJoint()->isLinked());
        below = roll->rigidbody();
    }

    // This is a copy of the position, so it stays usable after the relaunch below, which replaces
    // the room it was read from.
    const glm::vec3 area = FillingArea(1);
    LaunchWithRoom(1, 0);
    Idle(kRevealFrames);
    WalkTo(DeskArea());
    while (stack->count() < 2 && frame < 4000)
        Frame();
    // Room 1 was saved with no paper and holds five rolls, so it has space for the two collected
    // here and the stack can run empty.
    while (stack->count() > 0 && frame < 6000)
        Frame(Near(area) ? nullptr : &area);
    ASSERT_EQ(stack->count(), 0);
    Idle(2);
    EXPECT_EQ(state(), "HandsFree") << "the Idle trigger after the last roll";
}

} // namespace
