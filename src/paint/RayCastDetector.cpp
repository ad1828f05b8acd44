#include "paint/RayCastDetector.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

void RayCastDetector::Reflect(engine::TypeBuilder<RayCastDetector>& t) {
    t.Field("m_PivotTransform", &RayCastDetector::m_PivotTransform);
}

IPaintableRenderer* RayCastDetector::paintableRenderer() const {
    return dynamic_cast<IPaintableRenderer*>(m_paintable.Get());
}

void RayCastDetector::OnStart() {
    mainCamera = engine::Camera::main();
}

bool RayCastDetector::IsPressedGUIElement() const {
    const auto& touches = m_pointer.touchesOverUserInterface;
    return std::any_of(touches.begin(), touches.end(), [](bool over) { return over; });
}

void RayCastDetector::OnUpdate() {
    if (m_pointer.held && !IsPressedGUIElement())
        RayCastFindPaintableRenderer(&RayCastDetector::OnBeginPaintRenderer);
    // Every release ends the stroke; the stop event needs a surface to name.
    if (m_pointer.releasedThisFrame) {
        if (IPaintableRenderer* surface = paintableRenderer())
            OnStopPaintRenderer(*surface);
        isHoldDown = false;
    }
    if (isHoldDown)
        RayCastFindPaintableRenderer(&RayCastDetector::OnPaintRenderer);
}

void RayCastDetector::RayCastFindPaintableRenderer(Callback callback) {
    engine::Camera* camera = mainCamera.Get();
    if (!camera)
        return;
    engine::RaycastHit hit;
    if (!engine::RaycastRenderers(scene(), camera->ScreenPointToRay(m_pointer.position), hit))
        return;
    engine::Component* found = nullptr;
    for (const auto& component : hit.renderer->gameObject().components())
        if (component->IsAlive() && dynamic_cast<IPaintableRenderer*>(component.get())) {
            found = component.get();
            break;
        }
    m_paintable = found;
    if (IPaintableRenderer* surface = paintableRenderer())
        (this->*callback)(*surface, hit);
}

void RayCastDetector::OnBeginPaintRenderer(IPaintableRenderer& surface, const engine::RaycastHit&) {
    m_paintable = dynamic_cast<engine::Component*>(&surface);
    isHoldDown = true;
    onBeginPaintRenderer.Invoke(surface);
}

void RayCastDetector::OnPaintRenderer(IPaintableRenderer& surface, const engine::RaycastHit& hit) {
    if (engine::Transform* pivot = m_PivotTransform.Get()) {
        const glm::vec3 normal = glm::normalize(hit.normal);
        pivot->SetPosition(hit.point + normal * 0.1f);
        const glm::vec3 up = std::abs(normal.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        pivot->SetRotation(glm::quatLookAtLH(-normal, up));
    }
    onPaintRenderer.Invoke(surface, hit, true);
}

void RayCastDetector::OnStopPaintRenderer(IPaintableRenderer& surface) {
    isHoldDown = false;
    onStopPaintRenderer.Invoke(surface);
    m_paintable = nullptr;
}
