#pragma once
// Layer and tag changes that can reach a whole subtree.

#include "engine/core/GameObject.h"

#include <string_view>

class SceneObjectExt {
public:
    SceneObjectExt() = delete;

    // With setChildren, every descendant too, depth first.
    static void SetLayer(engine::GameObject& object, int layer, bool setChildren = false);
    static void SetTag(engine::GameObject& object, std::string_view tag, bool setChildren = false);
};
