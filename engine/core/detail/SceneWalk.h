#pragma once
// How the scene walks objects and components while hooks run: hooks may add components, change
// the hierarchy or (when the scene is not playing) destroy things at once.

#include "engine/core/Scene.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

class Scene::WalkScope {
public:
    explicit WalkScope(Scene& scene) : m_scene(scene) { ++m_scene.m_walkDepth; }
    ~WalkScope() {
        if (--m_scene.m_walkDepth == 0) {
            m_scene.DropGoneFromQueues();
            m_scene.m_buriedComponents.clear();
            m_scene.m_buriedObjects.clear();
        }
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    Scene& m_scene;
};

namespace detail {

// Process-wide, so no two scenes ever show the same component stamp.
inline uint64_t NextComponentStamp() {
    static uint64_t last = 0;
    return ++last;
}

} // namespace detail

inline void Scene::ComponentsChanged() {
    m_componentStamp = detail::NextComponentStamp();
}

namespace detail {

// The subtree of an object, parents before children. Lists are borrowed from a pool by nesting
// depth, which keeps walking free of allocation once warm.
class SubtreeSnapshot {
public:
    explicit SubtreeSnapshot(GameObject& root);
    ~SubtreeSnapshot();
    SubtreeSnapshot(const SubtreeSnapshot&) = delete;
    SubtreeSnapshot& operator=(const SubtreeSnapshot&) = delete;

    const std::vector<GameObject*>& objects() const { return m_list; }

private:
    std::vector<GameObject*>& m_list;
};

// Visits every component of the list once, also when a visit adds components or removes some.
template <class Visit> void ForEachComponent(std::vector<std::unique_ptr<Component>>& list, Visit&& visit) {
    for (size_t i = 0; i < list.size(); ++i) {
        Component* current = list[i].get();
        visit(*current);
        if (i < list.size() && list[i].get() == current)
            continue;
        auto moved =
            std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == current; });
        // Gone itself: its successor now sits at i (unsigned wrap-around is intended for i == 0).
        i = moved != list.end() ? static_cast<size_t>(moved - list.begin()) : i - 1;
    }
}

} // namespace detail
} // namespace engine
