#pragma once
// A toilet room as customers, the player and the customer manager see it.

#include "engine/core/Transform.h"

class ICustomer;
class IStaff;

class IToiletRoom {
public:
    virtual ~IToiletRoom() = default;
    virtual bool isUnlocked() const = 0;
    virtual engine::Transform* toiletTransform() = 0;
    // Point and facing inside the room for a behaviour without a spot of its own.
    virtual engine::Transform* customerDestinationEnterTransform() = 0;
    // Point and facing on the toilet, for Pooping and PoopingAndReading.
    virtual engine::Transform* customerPoopingTransform() = 0;
    virtual engine::Transform* customerSelfieTransform() = 0;
    // Outside the room: where a leaving customer walks before it pays.
    virtual engine::Transform* customerDestinationExitTransform() = 0;

    // Called every physics step while staff stands in the cleaning area.
    virtual void CleanRoom(IStaff& staff) = 0;
    // Called at most once per filling interval while staff stands in the filling area with paper.
    virtual void FillToiletPaper(IStaff& staff) = 0;
    // Called when staff enters the money area; returns the amount collected (0 or less: nothing).
    virtual int CollectToiletFee(IStaff& staff) = 0;
    // Not messy and holding at least customer.paperConsumeCount() rolls.
    virtual bool IsAvailableForCustomer(const ICustomer& customer) const = 0;
    // Reserves the waiting place; false (and destination null) when it is taken.
    virtual bool TryGoToQueue(ICustomer& customer, engine::Transform*& destinationTransform) = 0;
    // Claims the inside place; false while another customer is inside.
    virtual bool TryGoIntoToiletRoom(ICustomer& customer) = 0;
    virtual void OnUsingToilet(ICustomer& customer) = 0;
    // The room becomes messy and loses the customer's paper.
    virtual void OnUsingToiletCompleted(ICustomer& customer) = 0;
    virtual void PayToiletFee(ICustomer& customer) = 0;
};
