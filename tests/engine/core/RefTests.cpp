/*
 * Checks what a Ref still knows once its target is destroyed, and how refs to one object through
 * different static types compare and convert. Each test starts from one scene holding one object
 * with a Room, takes its refs, destroys the target through the scene and then questions the same
 * refs again.
 */
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>
#include <unordered_map>

namespace {

using engine::Ref;

// An interface that knows nothing of engine::Object, as game contracts are written.
class IRoom {
public:
    virtual ~IRoom() = default;
    virtual int capacity() const = 0;
};

class Room : public engine::Component, public IRoom {
public:
    int capacity() const override { return 3; }
};

class RefTest : public ::testing::Test {
protected:
    engine::Scene scene;
    // Each initialiser uses the member above it, so scene, object and room must stay declared in
    // this order.
    engine::GameObject& object = scene.CreateGameObject("room");
    Room& room = object.AddComponent<Room>();
};

TEST_F(RefTest, DeadRefKeepsItsIdentityAndHash) {
    Ref<Room> first(room);
    Ref<engine::Component> asComponent(first);
    Ref<IRoom> asInterface(room);
    std::unordered_map<Ref<Room>, int> byTarget{{first, 7}};
    const size_t hash = std::hash<Ref<Room>>()(first);

    scene.Destroy(object);

    EXPECT_FALSE(first);
    EXPECT_FALSE(asInterface);
    EXPECT_TRUE(first == nullptr);
    EXPECT_TRUE(first == asComponent);
    EXPECT_TRUE(first == asInterface);
    EXPECT_EQ(std::hash<Ref<Room>>()(first), hash);
    EXPECT_EQ(byTarget.at(first), 7);
    EXPECT_EQ(Ref<engine::Component>(first), asComponent) << "converting a dead ref keeps its identity";
    // This Room is made after the first one died, so the dead ref must stay unequal to it even if
    // the new one takes over the old storage.
    Ref<Room> other(scene.CreateGameObject("other").AddComponent<Room>());
    EXPECT_FALSE(first == other);
}

TEST_F(RefTest, AWatchedObjectIsCountedOnceWhenDestroyedAndAnUnwatchedOneNever) {
    // The counter is static and carries over from earlier tests, so only the difference from this
    // reading means anything.
    const uint64_t before = engine::Object::WatchedDestructions();
    scene.Destroy(scene.CreateGameObject("plain").AddComponent<Room>().gameObject());
    EXPECT_EQ(engine::Object::WatchedDestructions(), before);
    room.Watch();
    scene.Destroy(object);
    EXPECT_EQ(engine::Object::WatchedDestructions(), before + 1) << "unlinked, then deleted: one destruction";
}

TEST_F(RefTest, InterfaceRefCallsThroughWithoutACast) {
    Ref<IRoom> contract(static_cast<IRoom*>(&room));
    ASSERT_TRUE(contract);
    EXPECT_EQ(contract->capacity(), 3);
    EXPECT_TRUE(contract == Ref<Room>(room));

    // The source ref knows its target only as a Component, which has no relation to IRoom; the
    // run-time type has to supply the link.
    Ref<IRoom> found = Ref<IRoom>::DynamicFrom(Ref<engine::Component>(room));
    EXPECT_EQ(found.Get(), static_cast<IRoom*>(&room));
    EXPECT_FALSE(Ref<Room>::DynamicFrom(Ref<engine::Object>(object))) << "a GameObject is not a Room";

    room.gameObject().SetName("renamed");
    // Only the component is destroyed here, not its GameObject, and that alone must clear the ref.
    scene.Destroy(room);
    EXPECT_EQ(contract.Get(), nullptr);
}

} // namespace
