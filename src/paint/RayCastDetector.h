#pragma once
// The input side of painting: while the primary button is held (and not over the user interface),
// casts a ray from the main camera through the pointer, finds a paintable surface under it, keeps
// a pivot (the visible brush tip) on the hit point and raises begin, paint and stop events.
// Until a physics ray cast serves it, the ray is tested against the drawn meshes.
//
// The pointer reaches it as per-frame state from whatever reads the device (SetPointer).

#include "engine/render/Camera.h"
#include "engine/render/MeshRaycast.h"
#include "paint/IPaintableRenderer.h"

#include <vector>

struct PointerState {
    glm::vec2 position{0.0f}; // screen pixels from the bottom-left
    bool held = false;        // the primary button is down this frame
    bool releasedThisFrame = false;
    // One entry per current touch: whether it is over a user-interface element.
    std::vector<bool> touchesOverUserInterface;
};

class RayCastDetector : public engine::Component, public IPaintableRendererDetector {
public:
    void SetPointer(const PointerState& pointer) { m_pointer = pointer; }
    void SetPivot(engine::Transform* pivot) { m_PivotTransform = pivot; }

    bool isHoldDown = false;
    IPaintableRenderer* paintableRenderer() const;

    bool IsPressedGUIElement() const;

    void OnStart() override;
    void OnUpdate() override;
    static void Reflect(engine::TypeBuilder<RayCastDetector>& t);

private:
    using Callback = void (RayCastDetector::*)(IPaintableRenderer&, const engine::RaycastHit&);
    void RayCastFindPaintableRenderer(Callback callback);
    void OnBeginPaintRenderer(IPaintableRenderer& surface, const engine::RaycastHit& hit);
    void OnPaintRenderer(IPaintableRenderer& surface, const engine::RaycastHit& hit);
    void OnStopPaintRenderer(IPaintableRenderer& surface);

    engine::Ref<engine::Transform> m_PivotTransform;
    engine::Ref<engine::Component> m_paintable; // the surface remembered from the last hit
    engine::Ref<engine::Camera> mainCamera;
    PointerState m_pointer;
};
