/*
 * Applies one change to an object and, on request, to its whole subtree, through a single
 * recursive walk that both setters share by passing a lambda.
 */
#include "util/SceneObjectExt.h"

namespace {

template <class Apply> void ForSubtree(engine::GameObject& object, bool setChildren, const Apply& apply) {
    apply(object);
    if (!setChildren)
        return;
    for (engine::Transform* child : object.transform().children())
        ForSubtree(child->gameObject(), true, apply);
}

} // namespace

void SceneObjectExt::SetLayer(engine::GameObject& object, int layer, bool setChildren) {
    ForSubtree(object, setChildren, [layer](engine::GameObject& o) { o.SetLayer(layer); });
}

void SceneObjectExt::SetTag(engine::GameObject& object, std::string_view tag, bool setChildren) {
    // The view is captured without copying its text, which suffices because the walk ends before
    // SetTag returns.
    ForSubtree(object, setChildren, [tag](engine::GameObject& o) { o.SetTag(tag); });
}
