/*
 * Turns a snapshot of the game into one target. Candidates are offered in order of priority and
 * the first valid one is kept; within a kind, the nearest is found by a linear scan. Nothing is
 * remembered between calls, so the same snapshot gives the same choice.
 */
#include "feedback/NextAction.h"

#include <algorithm>

namespace {

constexpr int32_t kLowPaperShare = 4; // a quarter of the capacity

bool Open(const RoomActionState& room) {
    return room.shown && room.unlocked;
}

// The nearest of `places` (rooms or hires) that `wanted` accepts, or -1.
template <class Place, class Wanted> int Nearest(std::span<const Place> places, Wanted wanted) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(places.size()); ++i) {
        const Place& place = places[static_cast<size_t>(i)];
        // The strict comparison keeps the earlier index when two places are equally far.
        if (wanted(place) && (best < 0 || place.distance < places[static_cast<size_t>(best)].distance))
            best = i;
    }
    return best;
}

} // namespace

bool IsRunningOutOfPaper(const RoomActionState& room) {
    // A capacity of 10 gives 2 by integer division; 3 would give 0 and is raised to 1, as is an
    // unknown capacity.
    const int32_t low =
        room.paperCapacity > 0 ? std::max<int32_t>(1, room.paperCapacity / kLowPaperShare) : 1;
    return room.paper <= low;
}

NextActionChoice ChooseNextAction(const NextActionState& state) {
    if (state.guiding || !state.pointerOn || !state.playerFree)
        return {};
    const auto rooms = state.rooms;
    NextActionTarget target;
    // Once a target is set, later picks do nothing, so the order of the calls is the priority.
    // Desk alone passes with index -1.
    auto pick = [&](NextActionKind kind, int index) {
        if (target.kind == NextActionKind::None && (index >= 0 || kind == NextActionKind::Desk))
            target = {kind, index};
    };
    pick(NextActionKind::Purchase, Nearest(rooms, [&](const RoomActionState& r) {
             return r.shown && !r.unlocked && r.price > 0 && state.money >= r.price;
         }));
    pick(NextActionKind::Clean,
         Nearest(rooms, [](const RoomActionState& r) { return Open(r) && r.messy && !r.beingCleaned; }));
    const int low = Nearest(
        rooms, [](const RoomActionState& r) { return Open(r) && !r.messy && IsRunningOutOfPaper(r); });
    if (low >= 0)
        pick(state.carried > 0 ? NextActionKind::Refill : NextActionKind::Desk, state.carried > 0 ? low : -1);
    pick(NextActionKind::Hire, Nearest(state.hires, [&](const HireActionState& h) {
             return h.offered && !h.hired && h.price > 0 && state.money >= h.price;
         }));
    pick(NextActionKind::Collect,
         Nearest(rooms, [](const RoomActionState& r) { return Open(r) && r.pileFull && r.fee > 0; }));
    pick(NextActionKind::Collect,
         Nearest(rooms, [](const RoomActionState& r) { return Open(r) && r.fee > 0; }));
    // The target is returned even when the player stands on it; only shown turns false.
    return {target, target.kind != NextActionKind::None && !(target == state.playerAt)};
}
