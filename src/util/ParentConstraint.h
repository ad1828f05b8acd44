#pragma once
// Keeps its object's world position and rotation at a fixed offset from a source transform, as if
// it were still the source's child, without being one. Scale is not followed. Applied each
// LateUpdate; does nothing once the source is gone.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Ref.h"

namespace Tessmark::Utils {

class ParentConstraint : public engine::Component {
public:
    // Follows source from now on, at the offset the two have at this moment.
    void SetSource(engine::Transform& source);
    engine::Transform* source() const { return m_Source.Get(); }

    void OnLateUpdate() override;

    static void Reflect(engine::TypeBuilder<ParentConstraint>& t);

private:
    engine::Ref<engine::Transform> m_Source;
    // In the source's local space.
    glm::vec3 m_PositionOffset{0.0f};
    glm::quat m_RotationOffset{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace Tessmark::Utils
