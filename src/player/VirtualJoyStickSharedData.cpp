/*
 * Feeds a drawn joystick in three stages: a source reports the pointer, the shared data derives
 * the drag from it on request, and the visual places two images from the result. Sources attach
 * themselves to the shared data when enabled and detach when disabled, and the one enabled last is
 * in use. The shared data stores no drag of its own, so its answers change as soon as the source
 * does.
 */
#include "player/VirtualJoyStickSharedData.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "player/VirtualJoyStick.h"

#include <algorithm>
#include <glm/geometric.hpp>

void VirtualJoyStickSharedData::Reflect(engine::TypeBuilder<VirtualJoyStickSharedData>& t) {
    t.Field("DragSize", &VirtualJoyStickSharedData::DragSize)
        .Field("Clamp", &VirtualJoyStickSharedData::Clamp)
        .Field("MouseDownFollow", &VirtualJoyStickSharedData::MouseDownFollow);
}

// The drag in units of DragSize: with DragSize 200, a drag of 100 pixels has length 0.5, and one
// of 400 has length 1 when Clamp is on or 2 when it is off.
glm::vec3 VirtualJoyStickSharedData::NormalizedDrag() const {
    const glm::vec3 raw = RawDragVector();
    const float length = glm::length(raw);
    if (length <= 0.0f || DragSize <= 0.0f)
        return glm::vec3(0.0f);
    float scaled = length / DragSize;
    if (Clamp)
        scaled = std::clamp(scaled, 0.0f, 1.0f);
    return raw / length * scaled;
}

glm::vec3 VirtualJoyStickSharedData::ClampedCurrentMouse() const {
    const glm::vec3 current = CurrentMouse();
    if (!Clamp || DragSize <= 0.0f)
        return current;
    const glm::vec3 down = MouseDown();
    // Measured in drag radii. Base x = 100, pointer x = 500 and DragSize 200 give 2, so the knob
    // is drawn at 100 + 400 / 2 = 300, one radius from the base. Without a drag the length is 0
    // and the early branch avoids the division.
    const float length = glm::length(RawDragVector()) / DragSize;
    return length <= 1.0f ? current : down + (current - down) / length;
}

void PointerJoystickSource::Reflect(engine::TypeBuilder<PointerJoystickSource>& t) {
    t.Field("m_Data", &PointerJoystickSource::m_Data);
}

glm::vec3 PointerJoystickSource::GetCurrent() const {
    return glm::vec3(engine::Input().pointerPosition(), 0.0f);
}

void PointerJoystickSource::OnEnable() {
    if (VirtualJoyStickSharedData* d = m_Data.Get())
        d->SetSource(this);
}

void PointerJoystickSource::OnDisable() {
    m_dragging = false;
    // Another source may have taken over since, and clearing without this check would detach it.
    // The shared data holds a plain pointer, so a source has to withdraw before it goes away.
    if (VirtualJoyStickSharedData* d = m_Data.Get(); d && d->source() == this)
        d->SetSource(nullptr);
}

void PointerJoystickSource::OnUpdate() {
    const engine::InputState& input = engine::Input();
    if (input.GetPointerDown()) {
        m_mouseDown = glm::vec3(input.pointerPosition(), 0.0f);
        m_dragging = true;
    }
    // Tested after the press, so a press and release within one update ends as no drag. The
    // held-state test also ends a drag whose release was missed.
    if (input.GetPointerUp() || !input.GetPointer())
        m_dragging = false;
}

void VirtualJoyStickSource::Reflect(engine::TypeBuilder<VirtualJoyStickSource>& t) {
    t.Field("m_Data", &VirtualJoyStickSource::m_Data).Field("m_Joystick", &VirtualJoyStickSource::m_Joystick);
}

glm::vec3 VirtualJoyStickSource::GetCurrent() const {
    const VirtualJoyStick* joystick = m_Joystick.Get();
    return joystick ? joystick->currentMousePosition() : glm::vec3(0.0f);
}

glm::vec3 VirtualJoyStickSource::GetMouseDown() const {
    const VirtualJoyStick* joystick = m_Joystick.Get();
    return joystick ? joystick->previousMousePosition() : glm::vec3(0.0f);
}

// Keyboard steering does not set the joystick's dragging flag, so the visual stays hidden for it.
bool VirtualJoyStickSource::GetDragging() const {
    const VirtualJoyStick* joystick = m_Joystick.Get();
    return joystick && joystick->isActiveAndEnabled() && joystick->dragging();
}

void VirtualJoyStickSource::OnEnable() {
    if (VirtualJoyStickSharedData* d = m_Data.Get())
        d->SetSource(this);
}

void VirtualJoyStickSource::OnDisable() {
    if (VirtualJoyStickSharedData* d = m_Data.Get(); d && d->source() == this)
        d->SetSource(nullptr);
}

void VirtualJoyStickVisual::Reflect(engine::TypeBuilder<VirtualJoyStickVisual>& t) {
    t.Field("data", &VirtualJoyStickVisual::data)
        .Field("mouseDownImage", &VirtualJoyStickVisual::mouseDownImage)
        .Field("mouseCurrImage", &VirtualJoyStickVisual::mouseCurrImage);
}

void VirtualJoyStickVisual::OnCreate() {
    parentCanvas = gameObject().GetComponentInParent<engine::Canvas>(true);
    for (auto [image, rect] : {std::pair{mouseDownImage.Get(), &mouseDownRectTransform},
                               std::pair{mouseCurrImage.Get(), &mouseCurrRectTransform}}) {
        if (!image)
            continue;
        *rect = image->gameObject().GetComponent<engine::RectTransform>();
        if (engine::RectTransform* rt = rect->Get()) {
            // Both anchors sit at the parent's lower-left corner, so the positions set in OnUpdate
            // are measured from there.
            rt->SetAnchorMin({0.0f, 0.0f});
            rt->SetAnchorMax({0.0f, 0.0f});
        }
    }
}

void VirtualJoyStickVisual::OnUpdate() {
    const VirtualJoyStickSharedData* d = data.Get();
    const bool dragging = d && d->Dragging();
    for (engine::Image* image : {mouseDownImage.Get(), mouseCurrImage.Get()})
        if (image)
            image->SetEnabled(dragging);
    // Returns with the images already switched off. Going on also relies on this test, as dragging
    // implies that d is not null.
    if (!dragging)
        return;
    const engine::Canvas* canvas = parentCanvas.Get();
    // Converts screen pixels to canvas units: at scale 2, a pointer at x = 600 is placed at 300.
    // Without a parent canvas pixels are used as they are.
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    if (engine::RectTransform* base = mouseDownRectTransform.Get())
        base->SetAnchoredPosition(glm::vec2(d->MouseDown()) / scale);
    if (engine::RectTransform* knob = mouseCurrRectTransform.Get())
        knob->SetAnchoredPosition(glm::vec2(d->ClampedCurrentMouse()) / scale);
}
