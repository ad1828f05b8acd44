#pragma once
// A joystick drawn on screen from any pointer source: the shared-data asset reads the source
// (where the drag began, where the pointer is, whether it drags) and derives the drag vector and
// the knob position; VirtualJoyStickVisual shows a base at the drag's start and a knob at the
// (clamped) pointer while dragging. PointerJoystickSource is the
// source for the primary pointer; VirtualJoyStickSource shows the steering joystick itself (its
// anchor as the base, which trails the finger at the drag radius just as the steering does).

#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <glm/vec3.hpp>

class VirtualJoyStickSharedData : public engine::Asset {
public:
    class Source {
    public:
        virtual ~Source() = default;
        virtual glm::vec3 GetCurrent() const = 0;
        virtual glm::vec3 GetMouseDown() const = 0;
        virtual bool GetDragging() const = 0;
    };

    float DragSize = 200.0f;
    bool Clamp = true;
    bool MouseDownFollow = false;

    void SetSource(const Source* source) { source_ = source; }
    const Source* source() const { return source_; }

    glm::vec3 MouseDown() const { return source_ ? source_->GetMouseDown() : glm::vec3(0.0f); }
    glm::vec3 CurrentMouse() const { return source_ ? source_->GetCurrent() : glm::vec3(0.0f); }
    bool Dragging() const { return source_ && source_->GetDragging(); }
    glm::vec3 RawDragVector() const { return Dragging() ? CurrentMouse() - MouseDown() : glm::vec3(0.0f); }
    glm::vec3 NormalizedDrag() const;
    glm::vec3 ClampedCurrentMouse() const;

    static void Reflect(engine::TypeBuilder<VirtualJoyStickSharedData>& t);

private:
    const Source* source_ = nullptr;
};

// The primary pointer as a joystick source, registered with its shared data while enabled: the
// drag starts where the pointer went down and lasts while it is held.
class PointerJoystickSource : public engine::Component, public VirtualJoyStickSharedData::Source {
public:
    glm::vec3 GetCurrent() const override;
    glm::vec3 GetMouseDown() const override { return m_mouseDown; }
    bool GetDragging() const override { return m_dragging; }
    void SetData(VirtualJoyStickSharedData* data) { m_Data = data; }

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    static void Reflect(engine::TypeBuilder<PointerJoystickSource>& t);

private:
    engine::Ref<VirtualJoyStickSharedData> m_Data;
    glm::vec3 m_mouseDown{0.0f};
    bool m_dragging = false;
};

class VirtualJoyStick;

// The steering joystick as a source, registered with its shared data while enabled.
class VirtualJoyStickSource : public engine::Component, public VirtualJoyStickSharedData::Source {
public:
    glm::vec3 GetCurrent() const override;
    glm::vec3 GetMouseDown() const override;
    bool GetDragging() const override;
    void SetData(VirtualJoyStickSharedData* data) { m_Data = data; }
    void SetJoystick(VirtualJoyStick* joystick) { m_Joystick = joystick; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<VirtualJoyStickSource>& t);

private:
    engine::Ref<VirtualJoyStickSharedData> m_Data;
    engine::Ref<VirtualJoyStick> m_Joystick;
};

class VirtualJoyStickVisual : public engine::Component {
public:
    // Runs after the joystick and the source have read this frame's pointer.
    static constexpr int kExecutionOrder = 100;

    void SetData(VirtualJoyStickSharedData* data) { this->data = data; }
    void SetImages(engine::Image* base, engine::Image* knob) {
        mouseDownImage = base;
        mouseCurrImage = knob;
    }

    void OnCreate() override;
    void OnUpdate() override;

    static void Reflect(engine::TypeBuilder<VirtualJoyStickVisual>& t);

private:
    engine::Ref<VirtualJoyStickSharedData> data;
    engine::Ref<engine::Image> mouseDownImage;
    engine::Ref<engine::Image> mouseCurrImage;
    engine::Ref<engine::Canvas> parentCanvas;
    engine::Ref<engine::RectTransform> mouseDownRectTransform;
    engine::Ref<engine::RectTransform> mouseCurrRectTransform;
};
