// The pointer's choice for a table of game states: each case names what the player has and what
// the rooms need, and the target the pointer must pick.

#include "feedback/NextAction.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Sets only price and distance and leaves the rest at the struct's defaults, so a case that needs
// more, such as a hidden room, changes it through With.
RoomActionState Locked(int32_t price, float distance = 5.0f) {
    RoomActionState room;
    room.price = price;
    room.distance = distance;
    return room;
}

// Paper starts at capacity, 5 of 5, and no fee or mess is set, so an open room asks for nothing by
// itself. Each case then adds just the need it is about.
RoomActionState Open(float distance = 5.0f) {
    RoomActionState room;
    room.unlocked = true;
    room.paper = 5;
    room.paperCapacity = 5;
    room.distance = distance;
    return room;
}

// The room is taken by value, so the change touches only this copy. Returning it lets a modified
// room be written inline in the case table.
template <class Change> RoomActionState With(RoomActionState room, Change change) {
    change(room);
    return room;
}

const auto kMessy = [](RoomActionState& r) { r.messy = true; };
const auto kNoPaper = [](RoomActionState& r) { r.paper = 0; };
// The full flag is set along with the amount because it is a separate field: kSomeFees sets a fee
// alone and must rank lower.
const auto kFullPile = [](RoomActionState& r) {
    r.fee = 300;
    r.pileFull = true;
};
const auto kSomeFees = [](RoomActionState& r) { r.fee = 20; };

// The price is what is still to be paid, not the full cost: the half-paid case passes 25, which 30
// money covers.
HireActionState Offered(int32_t price, float distance = 5.0f) {
    return {.offered = true, .hired = false, .price = price, .distance = distance};
}

// Many rows fill this by position, so the field order is part of the table: a field inserted in
// the middle would shift their values. The designated rows must also name fields in this order.
// New fields belong at the end with a default that leaves existing rows unchanged.
struct Case {
    const char* what;
    std::vector<RoomActionState> rooms{};
    int64_t money = 0;
    int carried = 0;
    NextActionTarget expected{};
    // Kept apart from the expected target because a target can be chosen while the arrow stays
    // hidden, as when the player already stands on it.
    bool shown = true;
    bool guiding = false;
    bool pointerOn = true;
    bool playerFree = true;
    NextActionTarget playerAt{};
    std::vector<HireActionState> hires{};
};

// Together the rows fix one ranking: buy a room, clean, see to paper, hire, collect a full pile,
// collect any other pile. Distance only decides between equals: a room 9 away still beats a worker
// 1 away, and a full pile 9 away beats a small one 2 away. For paper, what is carried picks the
// target: the desk with empty hands, the room itself with rolls.
TEST(NextActionTest, EachGameStatePointsAtTheMostUsefulThing) {
    using K = NextActionKind;
    // The number in a target is a position in the row's rooms, or in its hires for Hire; the desk
    // belongs to neither and uses -1. Reordering a row's rooms or hires therefore means changing
    // its expected index too.
    const Case cases[] = {
        {"an affordable room", {Locked(50)}, 60, 0, {K::Purchase, 0}},
        {"a room the money does not cover", {Locked(50)}, 40, 0, {}, false},
        {"the nearer of two affordable rooms",
         {Locked(50, 8.0f), Locked(50, 3.0f)},
         100,
         0,
         {K::Purchase, 1}},
        {"a hidden room is not offered",
         {With(Locked(50), [](RoomActionState& r) { r.shown = false; })},
         100,
         0,
         {},
         false},
        {"buying comes before cleaning", {With(Open(), kMessy), Locked(50)}, 60, 0, {K::Purchase, 1}},
        {"a messy room when nothing can be bought",
         {Open(), With(Open(), kMessy), Locked(50)},
         10,
         0,
         {K::Clean, 1}},
        {"a room already being cleaned is left to it",
         {With(Open(),
               [](RoomActionState& r) {
                   // Mess alone would give Clean. With no money, full paper and no fees there is
                   // nothing to fall back on, so the row shows that beingCleaned by itself removes
                   // the target.
                   r.messy = true;
                   r.beingCleaned = true;
               })},
         0,
         0,
         {},
         false},
        {"a room running out of paper, nothing carried: the desk",
         {With(Open(), kNoPaper)},
         0,
         0,
         {K::Desk, -1}},
        {"a room running out of paper, rolls carried: the room",
         {Open(), With(Open(), kNoPaper)},
         0,
         3,
         {K::Refill, 1}},
        {"cleaning comes before paper", {With(Open(), kNoPaper), With(Open(), kMessy)}, 0, 0, {K::Clean, 1}},
        {"one roll of five is running out",
         {With(Open(), [](RoomActionState& r) { r.paper = 1; })},
         0,
         0,
         {K::Desk, -1}},
        {"two rolls of five are not",
         {With(Open(), [](RoomActionState& r) { r.paper = 2; })},
         0,
         0,
         {},
         false},
        {"paper comes before a full pile",
         {With(Open(), kFullPile), With(Open(), kNoPaper)},
         0,
         0,
         {K::Desk, -1}},
        {"a full pile before a small one",
         {With(Open(2.0f), kSomeFees), With(Open(9.0f), kFullPile)},
         0,
         0,
         {K::Collect, 1}},
        {"with nothing else to do, the nearest pile with money",
         {With(Open(9.0f), kSomeFees), With(Open(2.0f), kSomeFees)},
         0,
         0,
         {K::Collect, 1}},
        {"nothing to do", {Open(), Open()}, 0, 0, {}, false},
        {"no rooms at all", {}, 100, 0, {}, false},
        {"the first-time guidance still leads", {Locked(50)}, 60, 0, {}, false, true},
        {"switched off in the settings", {Locked(50)}, 60, 0, {}, false, false, false},
        {"the player is held by a cleaning", {Locked(50)}, 60, 0, {}, false, false, true, false},
        {"standing on the purchase spot already",
         {Locked(50)},
         60,
         0,
         {K::Purchase, 0},
         false,
         false,
         true,
         true,
         {K::Purchase, 0}},
        {"standing at the desk while the room waits for paper",
         {With(Open(), kNoPaper)},
         0,
         0,
         {K::Desk, -1},
         false,
         false,
         true,
         true,
         {K::Desk, -1}},
        {.what = "an affordable worker",
         .rooms = {Open()},
         .money = 60,
         .expected = {K::Hire, 0},
         .hires = {Offered(60)}},
        {.what = "the nearer of two affordable workers",
         .rooms = {Open()},
         .money = 200,
         .expected = {K::Hire, 1},
         .hires = {Offered(60, 9.0f), Offered(120, 2.0f)}},
        {.what = "a worker the money does not cover",
         .rooms = {Open()},
         .money = 50,
         .shown = false,
         .hires = {Offered(60)}},
        {.what = "a spot not offered yet, or hired already, is passed by",
         .rooms = {Open()},
         .money = 500,
         .shown = false,
         .hires = {{.offered = false, .hired = false, .price = 60, .distance = 1.0f},
                   {.offered = true, .hired = true, .price = 0, .distance = 1.0f}}},
        {.what = "a half-paid worker costs only what is missing",
         .rooms = {Open()},
         .money = 30,
         .expected = {K::Hire, 0},
         .hires = {Offered(25)}},
        {.what = "a room before a worker",
         .rooms = {Locked(50, 9.0f)},
         .money = 100,
         .expected = {K::Purchase, 0},
         .hires = {Offered(60, 1.0f)}},
        {.what = "cleaning before a worker",
         .rooms = {With(Open(), kMessy)},
         .money = 100,
         .expected = {K::Clean, 0},
         .hires = {Offered(60)}},
        {.what = "paper before a worker",
         .rooms = {With(Open(), kNoPaper)},
         .money = 100,
         .expected = {K::Desk, -1},
         .hires = {Offered(60)}},
        {.what = "a worker before a full pile",
         .rooms = {With(Open(1.0f), kFullPile)},
         .money = 100,
         .expected = {K::Hire, 0},
         .hires = {Offered(60, 9.0f)}},
        {.what = "a worker out of reach leaves the pile to collect",
         .rooms = {With(Open(), kSomeFees)},
         .money = 20,
         .expected = {K::Collect, 0},
         .hires = {Offered(60)}},
        {.what = "standing on the hire spot already",
         .rooms = {Open()},
         .money = 60,
         .expected = {K::Hire, 0},
         .shown = false,
         .playerAt = {K::Hire, 0},
         .hires = {Offered(60)}},
        {.what = "no worker while the first-time guidance leads",
         .rooms = {Open()},
         .money = 60,
         .shown = false,
         .guiding = true,
         .hires = {Offered(60)}},
        {"standing on another spot shows the way",
         {Locked(50), With(Open(), kSomeFees)},
         60,
         0,
         {K::Purchase, 0},
         true,
         false,
         true,
         true,
         {K::Collect, 1}},
    };
    // A fresh state is built for each row, so no row depends on the one before it. The checks are
    // EXPECT and print the row's text, so one failure neither stops the others nor hides which row
    // broke.
    for (const Case& c : cases) {
        NextActionState state;
        state.guiding = c.guiding;
        state.pointerOn = c.pointerOn;
        state.playerFree = c.playerFree;
        state.money = c.money;
        state.carried = c.carried;
        state.playerAt = c.playerAt;
        state.rooms = c.rooms;
        state.hires = c.hires;
        const NextActionChoice choice = ChooseNextAction(state);
        // While guidance leads, the pointer is off or the player is held, only the hidden arrow is
        // checked. Those rows leave the expected target empty although 60 money would cover the
        // room or worker on offer, so comparing it would demand more than the table means to fix.
        const bool hiddenByState = c.guiding || !c.pointerOn || !c.playerFree;
        if (!hiddenByState) {
            EXPECT_EQ(choice.target, c.expected) << c.what;
        }
        EXPECT_EQ(choice.shown, c.shown) << c.what;
    }
}

} // namespace
