/*
 * Turns each frame's pointer states into handler calls on UI objects. Process rebuilds the sorted
 * canvas list, then Handle runs per pointer: Raycast picks the object, ChangeEnter reports hover
 * changes, and the press, drag and release steps follow. What must outlast a frame sits in the
 * pointer's record in m_pointers, while the event data is built anew for each pointer. Raycast and
 * the pointer-over queries read what the last Process left behind, so they answer for that frame.
 */
#include "engine/ui/EventSystem.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/FrameAlgorithms.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <utility>

namespace engine {

namespace {
// One pointer shared by all event systems. It owns nothing; OnEnable, OnDisable and
// ExchangeCurrent are what change it.
EventSystem* g_current = nullptr;

template <class Handler> bool Handles(const GameObject& object) {
    for (const auto& c : object.components())
        if (c->IsAlive() && c->isActiveAndEnabled() && ComponentCast<Handler>(c.get()))
            return true;
    return false;
}

// The first object from this one up its parents with an enabled handler of the kind.
template <class Handler> GameObject* FindHandler(GameObject* object) {
    for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
        if (Handles<Handler>(t->gameObject()))
            return &t->gameObject();
    return nullptr;
}

// Calls the handler method on every live component of the object that implements it, each under the
// hook error policy: one that throws is logged with its component, and the others and the rest of
// the frame's events still run.
template <class Handler>
void Send(GameObject* object, const char* hook, void (Handler::*method)(const PointerEventData&),
          const PointerEventData& data) {
    if (!object || !object->IsAlive())
        return;
    // Index loop: a handler may add components to its own object.
    const auto& components = object->components();
    // The size is read again on each pass, so a component added by a handler is reached in this
    // same loop if it is enabled and implements the handler.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!c->IsAlive() || !c->isActiveAndEnabled())
            continue;
        if (Handler* h = ComponentCast<Handler>(c))
            RunHook(*c, hook, [&] { (h->*method)(data); });
    }
}

// Null on either side gives false. ChangeEnter relies on this: with no old or new object its walk
// finds no shared ancestor and runs up to the root.
bool IsSelfOrAncestorOf(const GameObject* ancestor, const GameObject* object) {
    return ancestor && object && (ancestor == object || object->transform().IsChildOf(ancestor->transform()));
}
} // namespace

void EventSystem::Reflect(TypeBuilder<EventSystem>& t) {
    t.Field("m_DragThreshold", &EventSystem::m_DragThreshold);
}

EventSystem* EventSystem::current() {
    return g_current;
}

EventSystem* EventSystem::ExchangeCurrent(EventSystem* system) {
    return std::exchange(g_current, system);
}

void EventSystem::OnEnable() {
    g_current = this;
}

void EventSystem::OnDisable() {
    // Disabling a system that is no longer current must leave the newer one in place.
    if (g_current == this)
        g_current = nullptr;
}

bool EventSystem::IsPointerOverGameObject(int32_t pointerId) const {
    for (const Pointer& p : m_pointers)
        if (p.id == pointerId)
            return p.over;
    return false;
}

bool EventSystem::IsAnyPressedPointerOverUI(const InputState& input) const {
    for (const PointerState& state : input.pointers())
        if (state.id >= 0 && (state.held || state.up) && IsPointerOverGameObject(state.id))
            return true;
    return false;
}

// Relies on the order Process gives m_canvases. Overlays come first, highest sorting order first,
// so the first overlay hit is final; world-space canvases are all tried and the nearest hit wins.
GameObject* EventSystem::Raycast(glm::vec2 screen, Canvas** hitCanvas) const {
    const glm::mat4 inverse = m_hasCamera ? glm::inverse(m_viewProjection) : glm::mat4(1.0f);
    GameObject* nearest = nullptr;
    Canvas* nearestCanvas = nullptr;
    float nearestDistance = 1e30f;
    for (Canvas* canvas : m_canvases) {
        if (canvas->renderMode() == Canvas::RenderMode::ScreenSpaceOverlay) {
            if (GameObject* hit = canvas->Raycast(canvas->ScreenToCanvas(screen))) {
                if (hitCanvas)
                    *hitCanvas = canvas;
                return hit;
            }
            continue;
        }
        if (!m_hasCamera)
            continue;
        // Maps pixels to the -1 to 1 range: on a 1080 by 1920 screen, (540, 480) becomes (0,
        // -0.5).
        const glm::vec2 ndc = screen / Canvas::ScreenSize() * 2.0f - 1.0f;
        // Unprojects the same point at depths -1 and 1; the divide by w then gives two world
        // points that span the pointer's ray.
        glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
        glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
        const glm::vec3 origin = glm::vec3(nearPoint) / nearPoint.w;
        const glm::vec3 direction = glm::normalize(glm::vec3(farPoint) / farPoint.w - origin);
        const Transform& t = canvas->transform();
        const glm::vec3 normal = t.forward();
        const float facing = glm::dot(direction, normal);
        // A ray almost parallel to the canvas plane has no usable crossing, and the division below
        // would blow up.
        if (std::abs(facing) < 1e-6f)
            continue;
        // Ray and plane intersection. The sign of facing cancels, so a canvas can be hit from
        // either side: a plane 5 ahead whose normal points back gives -5 / -1 = 5. As direction
        // has unit length, distances of different canvases compare directly.
        const float distance = glm::dot(t.position() - origin, normal) / facing;
        // Drops planes behind the near point and those no closer than the best hit, which also
        // saves testing their elements.
        if (distance < 0.0f || distance >= nearestDistance)
            continue;
        const glm::vec3 local = t.InverseTransformPoint(origin + direction * distance);
        if (GameObject* hit = canvas->Raycast(glm::vec2(local))) {
            nearest = hit;
            nearestCanvas = canvas;
            nearestDistance = distance;
        }
    }
    if (hitCanvas)
        *hitCanvas = nearestCanvas;
    return nearest;
}

// Finds the record of an id, or claims the first free one (negative id) after a full search, so an
// id never gets two records. Returns null when all are taken, and the caller then skips that
// pointer.
EventSystem::Pointer* EventSystem::Record(int32_t id) {
    Pointer* free = nullptr;
    for (Pointer& p : m_pointers) {
        if (p.id == id)
            return &p;
        if (!free && p.id < 0)
            free = &p;
    }
    if (free) {
        *free = Pointer{};
        free->id = id;
    }
    return free;
}

// Sends exits from the old object upward, then enters from the new one upward, both stopping at
// the first shared ancestor. Moving from one button to its sibling in a panel notifies the two
// buttons, not the panel, which the pointer never left.
void EventSystem::ChangeEnter(Pointer& record, GameObject* hit, PointerEventData& data) {
    GameObject* old = record.enter.Get();
    if (old == hit)
        return;
    for (Transform* t = old ? &old->transform() : nullptr; t; t = t->parent()) {
        GameObject* object = &t->gameObject();
        if (IsSelfOrAncestorOf(object, hit))
            break;
        Send(object, "OnPointerExit", &IPointerExitHandler::OnPointerExit, data);
    }
    record.enter = hit;
    data.pointerEnter = hit;
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        GameObject* object = &t->gameObject();
        if (IsSelfOrAncestorOf(object, old))
            break;
        Send(object, "OnPointerEnter", &IPointerEnterHandler::OnPointerEnter, data);
    }
}

void EventSystem::Release(Pointer& record, GameObject* hit, PointerEventData& data) {
    GameObject* press = record.press.Get();
    Send(press, "OnPointerUp", &IPointerUpHandler::OnPointerUp, data);
    // A click needs the nearest click handler above the release point to be the pressed object
    // itself, so sliding off before letting go cancels it.
    if (press && record.eligibleForClick && FindHandler<IPointerClickHandler>(hit) == press)
        Send(press, "OnPointerClick", &IPointerClickHandler::OnPointerClick, data);
    if (record.dragging)
        Send(record.drag.Get(), "OnEndDrag", &IEndDragHandler::OnEndDrag, data);
    record.press = nullptr;
    record.drag = nullptr;
    record.dragging = false;
    record.eligibleForClick = false;
}

void EventSystem::Handle(Pointer& record, const PointerState& state) {
    Canvas* canvas = nullptr;
    GameObject* hit = Raycast(state.position, &canvas);
    record.over = hit != nullptr;
    PointerEventData data;
    data.pointerId = state.id;
    data.position = state.position;
    data.delta = state.delta;
    data.canvas = canvas;
    data.pointerEnter = record.enter.Get();
    // Runs before the press fields are filled in, so enter and exit handlers see those at their
    // defaults.
    ChangeEnter(record, hit, data);
    if (state.down) {
        record.pressPosition = state.position;
        data.pressPosition = state.position;
        GameObject* press = FindHandler<IPointerDownHandler>(hit);
        // A down handler takes the press first; an object that handles only clicks is the
        // fallback, so it can still be matched on release.
        if (press)
            Send(press, "OnPointerDown", &IPointerDownHandler::OnPointerDown, data);
        else
            press = FindHandler<IPointerClickHandler>(hit);
        record.press = press;
        record.drag = FindHandler<IDragHandler>(hit);
        record.eligibleForClick = true;
        record.dragging = false;
    }
    data.pressPosition = record.pressPosition;
    data.pointerPress = record.press.Get();
    data.pointerDrag = record.drag.Get();
    data.eligibleForClick = record.eligibleForClick;
    // The release frame counts too, so a quick flick that passes the threshold as it ends still
    // gets its begin and end.
    if ((state.held || state.up) && record.drag) {
        // Measured in a straight line from the press point: with a threshold of 10, an offset of
        // (6, 8) has length 10 and starts the drag.
        if (!record.dragging && glm::length(state.position - record.pressPosition) >= m_DragThreshold) {
            record.dragging = true;
            data.dragging = true;
            Send(record.drag.Get(), "OnBeginDrag", &IBeginDragHandler::OnBeginDrag, data);
            // When one object is both pressed and dragged it keeps its press, and a release over
            // it still clicks.
            if (record.press != record.drag) {
                // Another object took the gesture: the pressed one is released without a click.
                Send(record.press.Get(), "OnPointerUp", &IPointerUpHandler::OnPointerUp, data);
                record.press = nullptr;
                record.eligibleForClick = false;
                data.pointerPress = nullptr;
                data.eligibleForClick = false;
            }
        }
        data.dragging = record.dragging;
        if (record.dragging && state.delta != glm::vec2(0.0f))
            Send(record.drag.Get(), "OnDrag", &IDragHandler::OnDrag, data);
    }
    if (state.up)
        Release(record, hit, data);
}

void EventSystem::Process(const InputState& input) {
    m_canvases.clear();
    for (Canvas* canvas : Canvas::All())
        if (&canvas->scene() == &scene() && canvas->IsAlive() && canvas->isActiveAndEnabled()) {
            // Layout comes before any hit test, so that Raycast sees this frame's rectangles.
            canvas->UpdateLayout();
            m_canvases.push_back(canvas);
        }
    // Sets the order Raycast depends on: overlays with orders 0 and 5 and a world-space canvas
    // with order 9 end up as 5, 0, 9.
    StableSortShortList(m_canvases, [](const Canvas* a, const Canvas* b) {
        const bool aOverlay = a->renderMode() == Canvas::RenderMode::ScreenSpaceOverlay;
        const bool bOverlay = b->renderMode() == Canvas::RenderMode::ScreenSpaceOverlay;
        if (aOverlay != bOverlay)
            return aOverlay;
        return a->sortingOrder() > b->sortingOrder();
    });
    for (Pointer& p : m_pointers)
        p.seen = false;
    bool primarySeen = false;
    for (const PointerState& state : input.pointers()) {
        // Negative ids mark free records, so such a state cannot be tracked.
        if (state.id < 0)
            continue;
        if (Pointer* record = Record(state.id)) {
            record->seen = true;
            primarySeen = primarySeen || state.id == 0;
            Handle(*record, state);
        }
    }
    // The mouse hovers without a press: it still enters and leaves elements.
    if (!primarySeen)
        if (Pointer* record = Record(0)) {
            record->seen = true;
            Handle(*record, input.primary());
        }
    // A pointer with no state this frame leaves everything it was over, and its record is freed
    // for another id.
    for (Pointer& p : m_pointers)
        if (p.id >= 0 && !p.seen) {
            PointerEventData data;
            data.pointerId = p.id;
            ChangeEnter(p, nullptr, data);
            p = Pointer{};
        }
}

} // namespace engine
