#pragma once
// The contracts of the sibling components a toilet room delegates to. Each sibling owns the
// meaning of one of the room's saved fields; the room only stores, saves and loads them.

#include "engine/tween/Tween.h"

#include <cstdint>

class ICustomer;
class IStaff;

// Owns isMessed: dirty rooms take no customer until cleaned.
class IRoomCleaning {
public:
    virtual ~IRoomCleaning() = default;
    virtual void CleanRoom(IStaff& staff) = 0;
    virtual void MakeMessyRoom() = 0;
};

// Owns toiletPaper: rolls handed in by staff, used up by customers.
class IRoomPaperSupply {
public:
    virtual ~IRoomPaperSupply() = default;
    virtual void FillToiletPaper(IStaff& staff) = 0;
    virtual void ConsumeToiletPaper(ICustomer& customer) = 0;
    // The most rolls the room can hold; below 0 when it is not known.
    virtual int32_t paperCapacity() const { return -1; }
};

// Owns totalToiletFee: fees paid onto the room's pile and collected by staff.
class IRoomFees {
public:
    virtual ~IRoomFees() = default;
    virtual int CollectToiletFee(IStaff& staff) = 0;
    virtual void PayToiletFee(ICustomer& customer) = 0;
};

template <class T> class RangeVariableReference;

// The room's bars; the purchase bar goes away as the first phase of the unlock reveal.
class IRoomInterface {
public:
    virtual ~IRoomInterface() = default;
    // Binds the purchase bar to the money still missing; the reference must outlive the binding.
    virtual void InitializePurchaseProgress(RangeVariableReference<int32_t>& purchaseRoomProgress) = 0;
    // The hide sequence of the purchase bar's animator, not yet played: the reveal appends it first.
    virtual engine::Sequence HidePurchaseRoomProgressBar() = 0;
};
