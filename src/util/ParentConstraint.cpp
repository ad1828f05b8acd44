/*
 * Records the object's pose relative to the source once, then rebuilds the world pose from it on
 * every late update.
 */
#include "util/ParentConstraint.h"

namespace Tessmark::Utils {

void ParentConstraint::SetSource(engine::Transform& source) {
    m_Source = &source;
    m_PositionOffset = source.InverseTransformPoint(transform().position());
    // Chosen so that source rotation * offset gives back the current rotation: about one axis,
    // source 90 and own 120 degrees store 30, and a source at 180 then gives 210.
    m_RotationOffset = glm::inverse(source.rotation()) * transform().rotation();
}

void ParentConstraint::OnLateUpdate() {
    const engine::Transform* followed = m_Source.Get();
    if (!followed)
        return;
    transform().SetPosition(followed->TransformPoint(m_PositionOffset));
    transform().SetRotation(followed->rotation() * m_RotationOffset);
}

void ParentConstraint::Reflect(engine::TypeBuilder<ParentConstraint>& t) {
    t.Field("m_Source", &ParentConstraint::m_Source)
        .Field("m_PositionOffset", &ParentConstraint::m_PositionOffset)
        .Field("m_RotationOffset", &ParentConstraint::m_RotationOffset);
}

} // namespace Tessmark::Utils
