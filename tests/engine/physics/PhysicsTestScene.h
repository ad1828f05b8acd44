#pragma once
// A scene with a physics world stepped at the fixed step, and builders for the usual objects.

#include "engine/core/Collider.h"
#include "engine/core/Collision.h"
#include "engine/core/Scene.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test {

struct PhysicsScene {
    engine::Scene scene;
    engine::PhysicsWorld world{scene};

    // One frame per fixed step, so every frame runs exactly one physics step.
    void Steps(int count) {
        for (int i = 0; i < count; ++i)
            scene.Step(scene.time().fixedDeltaTime);
    }

    engine::GameObject& Object(const std::string& name, glm::vec3 position) {
        engine::GameObject& object = scene.CreateGameObject(name);
        object.transform().SetPosition(position);
        return object;
    }
    engine::BoxCollider& Box(engine::GameObject& object, glm::vec3 size, bool trigger = false) {
        auto& box = object.AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }
    // A static floor whose top is at y = 0.
    engine::GameObject& Floor(const std::string& name = "floor") {
        engine::GameObject& floor = Object(name, {0, -0.5f, 0});
        Box(floor, {40, 1, 40});
        return floor;
    }
    engine::Rigidbody& Ball(const std::string& name, glm::vec3 position, float radius = 0.25f) {
        engine::GameObject& object = Object(name, position);
        object.AddComponent<engine::SphereCollider>().SetRadius(radius);
        return object.AddComponent<engine::Rigidbody>();
    }
};

// Records every contact hook its object receives, as "Kind Phase other-name".
class ContactRecorder : public engine::Component {
public:
    std::vector<std::string> log;
    int stays = 0;
    engine::Collision lastCollision;

    void OnTriggerEnter(engine::Collider& other) override { Note("TriggerEnter", other); }
    void OnTriggerStay(engine::Collider&) override { ++stays; }
    void OnTriggerExit(engine::Collider& other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(const engine::Collision& c) override {
        lastCollision = c;
        Note("CollisionEnter", *c.collider);
    }
    void OnCollisionStay(const engine::Collision& c) override {
        lastCollision = c;
        ++stays;
    }
    void OnCollisionExit(const engine::Collision& c) override { Note("CollisionExit", *c.collider); }

private:
    void Note(const char* kind, engine::Collider& other) {
        log.push_back(std::string(kind) + " " + other.gameObject().name());
    }
};

} // namespace test
