/*
 * Sets up a scene for one test and steps it at a fixed rate. The helpers return references to
 * objects made in that scene, so they are for use while the TestScene lives. No helper calls
 * Build, so a test that removes a wall does it itself.
 */
#pragma once
// A scene with a navigation mesh over a floor, and helpers to put walls and agents in it.

#include "engine/core/Scene.h"
#include "engine/host/HeadlessRunner.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSources.h"
#include "engine/navigation/NavigationMesh.h"

#include <glm/glm.hpp>

namespace navigation_test {

constexpr float kFrame = 1.0f / 60.0f;

struct TestScene {
    engine::Scene scene;
    engine::NavigationMesh* mesh = nullptr;

    // A floor whose top is at y = 0, centred on the origin.
    explicit TestScene(glm::vec2 floorSize = {20.0f, 20.0f}) {
        scene.MakeCurrent();
        mesh = &scene.CreateGameObject("Navigation").AddComponent<engine::NavigationMesh>();
        Box<engine::NavMeshSurface>("Floor", {0.0f, -0.05f, 0.0f}, {floorSize.x, 0.1f, floorSize.y});
    }

    // The position is the centre of the box, so a wall 2 m high goes at y 1 to stand on the floor.
    template <class Source> Source& Box(const char* name, glm::vec3 position, glm::vec3 size) {
        engine::GameObject& object = scene.CreateGameObject(name);
        object.transform().SetPosition(position);
        auto& source = object.AddComponent<Source>();
        source.size = size;
        return source;
    }

    engine::NavMeshObstacle& Wall(glm::vec3 position, glm::vec3 size) {
        return Box<engine::NavMeshObstacle>("Wall", position, size);
    }

    engine::NavMeshAgent& Agent(glm::vec3 position, float speed = 3.0f) {
        engine::GameObject& object = scene.CreateGameObject("Agent");
        // Set before the component is added, so the agent starts here and not at the origin.
        object.transform().SetPosition(position);
        auto& agent = object.AddComponent<engine::NavMeshAgent>();
        agent.SetSpeed(speed);
        return agent;
    }

    // Each call makes a new runner; what carries over between calls is the scene.
    void Frames(int count) { engine::HeadlessRunner(scene, kFrame).RunFrames(uint64_t(count)); }
};

inline float Horizontal(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

} // namespace navigation_test
