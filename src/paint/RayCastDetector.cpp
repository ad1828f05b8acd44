/*
 * Turns pointer input into begin, paint and stop events for the surface under the pointer.
 * OnUpdate casts a ray through the pointer, remembers the surface found in m_paintable and passes
 * it to a handler chosen by the caller. The begin handler sets isHoldDown, which lets the paint
 * handler run, and a release clears it.
 */
#include "paint/RayCastDetector.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Collider.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/InputState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRaycast.h"
#include "engine/ui/EventSystem.h"

#include <glm/gtc/quaternion.hpp>

void RayCastDetector::Reflect(engine::TypeBuilder<RayCastDetector>& t) {
    t.Field("m_PivotTransform", &RayCastDetector::m_PivotTransform);
}

// The surface is remembered as a component, so it has to be cast across to the paintable
// interface; the result is null when nothing is remembered.
IPaintableRenderer* RayCastDetector::paintableRenderer() const {
    return dynamic_cast<IPaintableRenderer*>(m_paintable.Get());
}

void RayCastDetector::OnStart() {
    // Taken once, so a later change of main camera is not followed. Without a camera no ray is
    // cast.
    mainCamera = engine::Camera::main();
}

bool RayCastDetector::IsPressedGUIElement() const {
    const engine::EventSystem* events = engine::EventSystem::current();
    if (!events)
        return false;
    // Pointers with a negative id are passed over. A touch lifted in this frame still counts, so
    // letting go over the interface is treated like pressing it.
    for (const engine::PointerState& pointer : engine::Input().pointers())
        if (pointer.id >= 0 && (pointer.held || pointer.up) && events->IsPointerOverGameObject(pointer.id))
            return true;
    return false;
}

void RayCastDetector::OnUpdate() {
    const engine::InputState& input = engine::Input();
    if (input.GetPointer() && !IsPressedGUIElement())
        RayCastFindPaintableRenderer(&RayCastDetector::OnBeginPaintRenderer);
    // Every release ends the stroke; the stop event needs a surface to name.
    if (input.GetPointerUp()) {
        if (IPaintableRenderer* surface = paintableRenderer())
            OnStopPaintRenderer(*surface);
        isHoldDown = false;
    }
    // Comes after the release check, so the frame of the release paints nothing, while the frame
    // that begins a stroke can already paint.
    if (isHoldDown)
        RayCastFindPaintableRenderer(&RayCastDetector::OnPaintRenderer);
}

bool RayCastDetector::CastRay(const engine::Ray& ray, engine::RaycastHit& hit,
                              engine::GameObject*& object) const {
    if (const engine::PhysicsWorld* physics = engine::PhysicsWorld::Find(scene())) {
        // A miss in a scene with physics is final; the drawn meshes are tried only when the scene
        // has no physics world.
        if (!physics->Raycast(ray.origin, ray.direction, hit) || !hit.collider)
            return false;
        object = &hit.collider->gameObject();
        return true;
    }
    engine::RendererRaycastHit meshHit;
    if (!engine::RaycastRenderers(scene(), ray, meshHit))
        return false;
    // The collider is null on this path, so code that receives the hit must test it before use.
    hit = engine::RaycastHit{meshHit.point, meshHit.normal, meshHit.distance, nullptr};
    object = &meshHit.renderer->gameObject();
    return true;
}

void RayCastDetector::RayCastFindPaintableRenderer(Callback callback) {
    engine::Camera* camera = mainCamera.Get();
    if (!camera)
        return;
    engine::RaycastHit hit;
    engine::GameObject* object = nullptr;
    if (!CastRay(camera->ScreenPointToRay(engine::Input().pointerPosition()), hit, object))
        return;
    engine::Component* found = nullptr;
    // Only the object that was hit is searched, not its parents, and its first live paintable
    // component is taken.
    for (const auto& component : object->components())
        if (component->IsAlive() && dynamic_cast<IPaintableRenderer*>(component.get())) {
            found = component.get();
            break;
        }
    // Stored even when null: hitting an object without a surface forgets the old one, while a ray
    // that hits nothing returns earlier and keeps it.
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
        // Lifts the pivot 0.1 off the surface. A floor hit at (2, 0, 3) with normal (0, 1, 0) puts
        // it at (2, 0.1, 3), looking straight down.
        pivot->SetPosition(hit.point + normal * 0.1f);
        // A look rotation is undefined when its direction is parallel to up, so floors and
        // ceilings use the z axis instead.
        const glm::vec3 up = std::abs(normal.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        pivot->SetRotation(glm::quatLookAtLH(-normal, up));
    }
    onPaintRenderer.Invoke(surface, hit, true);
}

void RayCastDetector::OnStopPaintRenderer(IPaintableRenderer& surface) {
    isHoldDown = false;
    onStopPaintRenderer.Invoke(surface);
    // Forgotten only after the event, so listeners can still ask paintableRenderer() for the
    // surface.
    m_paintable = nullptr;
}
