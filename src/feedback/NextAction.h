#pragma once
// What the next-action pointer points at, decided from a picture of the game with no scene in it,
// so every case can be stated as a table. The order of what is most useful: a room the player can
// afford to open, a messy room (it takes no customer until cleaned), a room about to run out of
// paper (the desk first while the carried stack is empty), a worker the player can afford to hire,
// a full fee pile, and, with nothing else to do, any pile with money on it. Among targets of the
// same kind the nearest wins.
//
// A worker comes after the rooms: a room is what earns and gives a worker its work, and a mess or
// an empty holder stops a room's income at once while a hire helps only once the worker has walked
// over. It comes before the piles: the money for it is in hand already, and a pile loses nothing by
// waiting.

#include <cstdint>
#include <span>

enum class NextActionKind : uint8_t { None, Purchase, Clean, Desk, Refill, Hire, Collect };

struct NextActionTarget {
    NextActionKind kind = NextActionKind::None;
    // Into the state's hires for Hire, else into its rooms; -1 for the desk and for none.
    int index = -1;

    friend bool operator==(const NextActionTarget&, const NextActionTarget&) = default;
};

struct RoomActionState {
    bool shown = true; // the room stands in the level (the guidance keeps later rooms hidden)
    bool unlocked = false;
    int32_t price = 0; // money still missing to open it
    bool messy = false;
    bool beingCleaned = false;
    int32_t paper = 0;
    int32_t paperCapacity = -1; // below 0 when not known
    int32_t fee = 0;            // uncollected on its pile
    bool pileFull = false;
    float distance = 0.0f; // from the player, for choosing among rooms of one kind
};

struct HireActionState {
    bool offered = false; // shown and buyable: the staff are on and the guidance is over
    bool hired = false;
    int32_t price = 0; // money still missing to hire
    float distance = 0.0f;
};

struct NextActionState {
    bool guiding = false;   // the first-time guidance is still leading the player
    bool pointerOn = true;  // the settings switch
    bool playerFree = true; // the player is in control (not inside a cleaning)
    int64_t money = 0;
    int carried = 0; // rolls on the player's stack
    // The spot the player stands on now, as a target: pointing there would tell it what it does.
    NextActionTarget playerAt;
    std::span<const RoomActionState> rooms;
    std::span<const HireActionState> hires;
};

struct NextActionChoice {
    NextActionTarget target;
    bool shown = false;
};

// A room holding at most this share of its capacity (and never less than one roll) is about to
// run out.
bool IsRunningOutOfPaper(const RoomActionState& room);

NextActionChoice ChooseNextAction(const NextActionState& state);
