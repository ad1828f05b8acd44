#pragma once
#include "engine/core/Transform.h"

class IPurchasable {
public:
    virtual ~IPurchasable() = default;
    // Money still needed to complete the purchase.
    virtual int price() const = 0;
    // Where the money the player pays flies to.
    virtual engine::Transform* moneyTransformDestination() = 0;
    virtual void OnPurchase(int purchaseMoney) = 0;
    // After the payment animation, once price() has reached 0.
    virtual void OnPurchaseCompleted() = 0;
};
