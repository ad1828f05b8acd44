#pragma once
// The input side of painting: while the primary pointer is held (and no touch is over the user
// interface), casts a ray from the main camera through the pointer, finds a paintable surface on
// the object it hits, keeps a pivot (the visible brush tip) on the hit point and raises begin,
// paint and stop events. The ray is the scene's physics ray cast (unlimited length, default
// layers); a scene without physics is ray-cast against the drawn meshes instead, and its hits
// carry no collider.

#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "paint/IPaintableRenderer.h"

class RayCastDetector : public engine::Component, public IPaintableRendererDetector {
public:
    void SetPivot(engine::Transform* pivot) { m_PivotTransform = pivot; }

    bool isHoldDown = false;
    IPaintableRenderer* paintableRenderer() const;

    // True when any current touch is over a user-interface element.
    bool IsPressedGUIElement() const;

    void OnStart() override;
    void OnUpdate() override;
    static void Reflect(engine::TypeBuilder<RayCastDetector>& t);

private:
    using Callback = void (RayCastDetector::*)(IPaintableRenderer&, const engine::RaycastHit&);
    void RayCastFindPaintableRenderer(Callback callback);
    bool CastRay(const engine::Ray& ray, engine::RaycastHit& hit, engine::GameObject*& object) const;
    void OnBeginPaintRenderer(IPaintableRenderer& surface, const engine::RaycastHit& hit);
    void OnPaintRenderer(IPaintableRenderer& surface, const engine::RaycastHit& hit);
    void OnStopPaintRenderer(IPaintableRenderer& surface);

    engine::Ref<engine::Transform> m_PivotTransform;
    engine::Ref<engine::Component> m_paintable; // the surface remembered from the last hit
    engine::Ref<engine::Camera> mainCamera;
};
