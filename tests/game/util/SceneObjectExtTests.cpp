/*
 * Checks that a layer or tag written to the root of a three-level hierarchy stays there unless
 * setChildren is passed, and then reaches two levels down. A new Family is built for both passes,
 * so neither sees values the other left behind.
 */
#include "engine/core/Scene.h"
#include "util/SceneObjectExt.h"

#include <gtest/gtest.h>

namespace {

struct Family {
    // Declared before the references because members initialise in declaration order, and a parent
    // must exist before its child.
    engine::Scene scene;
    engine::GameObject& root = scene.CreateGameObject("root");
    engine::GameObject& child = scene.CreateGameObject("child", &root.transform());
    engine::GameObject& grandchild = scene.CreateGameObject("grandchild", &child.transform());
};

TEST(SceneObjectExtTest, SetLayerReachesGrandchildrenOnlyWithSetChildren) {
    for (bool setChildren : {false, true}) {
        SCOPED_TRACE(setChildren);
        Family f;
        SceneObjectExt::SetLayer(f.root, 5, setChildren);
        EXPECT_EQ(f.root.layer(), 5);
        EXPECT_EQ(f.child.layer(), setChildren ? 5 : 0);
        EXPECT_EQ(f.grandchild.layer(), setChildren ? 5 : 0);
    }
}

TEST(SceneObjectExtTest, SetTagReachesGrandchildrenOnlyWithSetChildren) {
    for (bool setChildren : {false, true}) {
        SCOPED_TRACE(setChildren);
        Family f;
        SceneObjectExt::SetTag(f.root, "Player", setChildren);
        EXPECT_EQ(f.root.tag(), "Player");
        EXPECT_EQ(f.grandchild.tag(), setChildren ? "Player" : "Untagged");
    }
}

} // namespace
