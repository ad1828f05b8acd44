/*
 * Checks how a room hands out its two places, one for waiting at the door and one inside.
 * Customers ask through TryGoToQueue and TryGoIntoToiletRoom, and the tests then raise the
 * customers' events to give a place back. The going-in event frees the waiting place and the
 * going-out event frees the inside place, while destroying a holder must free both without an
 * event.
 */
#include "engine/core/Scene.h"
#include "game/rooms/FakeCustomer.h"
#include "rooms/ToiletRoomCustomerManager.h"

#include <gtest/gtest.h>

namespace {

class RoomPlacesTest : public ::testing::Test {
protected:
    FakeCustomer& NewCustomer() { return scene.CreateGameObject("customer").AddComponent<FakeCustomer>(); }

    engine::Scene scene;
    // Declared after the scene because its initializer creates the room in it.
    ToiletRoomCustomerManager& places =
        scene.CreateGameObject("room").AddComponent<ToiletRoomCustomerManager>();
};

TEST_F(RoomPlacesTest, WaitingPlaceIsHeldUntilTheCustomerWalksIn) {
    FakeCustomer& first = NewCustomer();
    FakeCustomer& second = NewCustomer();
    FakeCustomer& third = NewCustomer();
    // Starts non-null, so the null seen after the refusal must have been written by TryGoToQueue.
    engine::Transform* destination = &scene.CreateGameObject("marker").transform();

    ASSERT_TRUE(places.TryGoToQueue(first, destination));
    EXPECT_FALSE(places.TryGoToQueue(second, destination));
    EXPECT_EQ(destination, nullptr) << "a refused customer gets no waiting point";

    ASSERT_TRUE(places.TryGoIntoToiletRoom(first));
    EXPECT_FALSE(places.TryGoToQueue(third, destination)) << "the door stays taken until the going-in event";

    first.RaiseGoIntoToilet();
    EXPECT_TRUE(places.TryGoToQueue(second, destination));
    EXPECT_EQ(first.goIntoToilet.Count(), 0u) << "the going-in handler is removed once it fired";
}

TEST_F(RoomPlacesTest, InsidePlaceFreesOnlyForTheCustomerInside) {
    FakeCustomer& inside = NewCustomer();
    FakeCustomer& waiting = NewCustomer();
    engine::Transform* destination = nullptr;
    ASSERT_TRUE(places.TryGoIntoToiletRoom(inside));
    ASSERT_TRUE(places.TryGoToQueue(waiting, destination));

    EXPECT_FALSE(places.TryGoIntoToiletRoom(waiting));
    // The customer at the door raises the event while another one is inside, so the room must act
    // on its holder's event alone.
    waiting.RaiseGoOutToilet();
    EXPECT_FALSE(places.TryGoIntoToiletRoom(waiting)) << "another customer's going-out leaves the place held";

    inside.RaiseGoOutToilet();
    EXPECT_TRUE(places.TryGoIntoToiletRoom(waiting));
    EXPECT_EQ(inside.goOutToilet.Count(), 0u);
}

TEST_F(RoomPlacesTest, DestroyedHolderNoLongerBlocksTheRoom) {
    FakeCustomer& gone = NewCustomer();
    FakeCustomer& next = NewCustomer();
    engine::Transform* destination = nullptr;
    ASSERT_TRUE(places.TryGoToQueue(gone, destination));
    ASSERT_TRUE(places.TryGoIntoToiletRoom(gone));
    scene.Destroy(gone.gameObject());
    // The places are asked for after one step, not straight after Destroy.
    scene.Step(0.02f);

    EXPECT_TRUE(places.TryGoToQueue(next, destination));
    EXPECT_TRUE(places.TryGoIntoToiletRoom(next));
}

} // namespace
