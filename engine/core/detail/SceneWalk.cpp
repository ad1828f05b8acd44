#include "engine/core/detail/SceneWalk.h"

#include <deque>

namespace engine::detail {
namespace {

// A deque, so that borrowing at a new depth never moves the lists lent at lower depths.
std::deque<std::vector<GameObject*>>& Pool() {
    static std::deque<std::vector<GameObject*>> pool;
    return pool;
}

size_t& Depth() {
    static size_t depth = 0;
    return depth;
}

std::vector<GameObject*>& Borrow() {
    auto& pool = Pool();
    if (pool.size() <= Depth())
        pool.emplace_back();
    return pool[Depth()++];
}

} // namespace

SubtreeSnapshot::SubtreeSnapshot(GameObject& root) : m_list(Borrow()) {
    m_list.push_back(&root);
    // Breadth first: parents still come before their children, without recursion.
    for (size_t i = 0; i < m_list.size(); ++i)
        for (Transform* child : m_list[i]->transform().children())
            m_list.push_back(&child->gameObject());
}

SubtreeSnapshot::~SubtreeSnapshot() {
    m_list.clear();
    --Depth();
}

} // namespace engine::detail
