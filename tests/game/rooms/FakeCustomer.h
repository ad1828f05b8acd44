/*
 * Implements the customer interface with inert walking methods and four public events. A room
 * under test subscribes to those events, and the test raises one to act as if the customer had
 * walked.
 */
#pragma once
// A customer that does nothing on its own: tests raise its events by hand.

#include "core/ICustomer.h"
#include "engine/core/Component.h"

class FakeCustomer : public engine::Component, public ICustomer {
public:
    CustomerEvent& onGoToQueue() override { return goToQueue; }
    CustomerEvent& onGoIntoToilet() override { return goIntoToilet; }
    CustomerEvent& onGoOutToilet() override { return goOutToilet; }
    CustomerEvent& onBackToSpawnPoint() override { return backToSpawnPoint; }
    int paperConsumeCount() const override { return paper; }
    int paidMoney() const override { return money; }
    CustomerBehaviour customerBehaviour() const override { return CustomerBehaviour::Pooping; }
    engine::Transform* customerTransform() override { return &transform(); }
    engine::Transform* customerSpawnTransform() override { return spawn; }
    void SetCustomerSpawnTransform(engine::Transform* s) override { spawn = s; }
    void GoToToiletQueue(IToiletRoom&, engine::Transform*) override {}
    void GoIntoToilet(IToiletRoom&) override {}
    void GoOutToilet(IToiletRoom&) override {}

    // Passes the customer itself as the argument, which lets a handler tell whose event it
    // received.
    void RaiseGoIntoToilet() { goIntoToilet.Invoke(*this); }
    void RaiseGoOutToilet() { goOutToilet.Invoke(*this); }

    CustomerEvent goToQueue, goIntoToilet, goOutToilet, backToSpawnPoint;
    // Public so that a test can set its own amounts; left alone, the customer consumes 1 paper and
    // has paid 5.
    int paper = 1;
    int money = 5;
    engine::Transform* spawn = nullptr;
};
