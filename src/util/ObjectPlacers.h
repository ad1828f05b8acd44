#pragma once
// Authoring helpers that fill space with copies of a template, as children of the placer's object
// (crates, tiles, rows of props). No game code calls them.
//
// BoxObjectPlacer: points on a regular grid centred on `center` in the placer's local space,
// round(size / spacing) per axis (halves to even); only the outer shell unless fillInterior. An
// axis whose spacing is 0 or less, or whose size is negative (or not a number), has no points, so
// the box places nothing; so does a box of more than kMaxPoints points.

#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>
#include <vector>

namespace engine {
template <class T> class TypeBuilder;
}

namespace Tessmark {

class ObjectPlacer : public engine::Component {
public:
    engine::Ref<engine::Template> objectTemplate;

    // Replaces the children by a fresh set of copies (the old set goes at the end of the frame
    // while the scene plays).
    virtual void UpdatePlacing() = 0;
    virtual void Clear() = 0;
    virtual int GetObjectCount() const = 0;

    static void Reflect(engine::TypeBuilder<ObjectPlacer>& t);
};

class BoxObjectPlacer : public ObjectPlacer {
public:
    static constexpr int kMaxPoints = 100000;

    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    glm::vec3 spacing{1.0f};
    bool fillInterior = false;
    // Draws the points in an editor view; this build has none, so it is kept as authored data.
    bool gizmo = false;

    void UpdatePlacing() override;
    void Clear() override;
    int GetObjectCount() const override;

    // Points per axis.
    glm::ivec3 PointCounts() const;
    // The local positions of the used points, i outermost and k innermost.
    std::vector<glm::vec3> UsedPoints() const;

    static void Reflect(engine::TypeBuilder<BoxObjectPlacer>& t);
};

} // namespace Tessmark
