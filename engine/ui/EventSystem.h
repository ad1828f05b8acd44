#pragma once
// The UI's pointer events. Once per frame, before any other component's update, the event system
// lays out every canvas of its scene and, for each pointer of the input state, finds the UI
// element under it (overlay canvases first, higher sorting order first, then world-space canvases
// through the camera ray, nearest first) and sends, to the first object up the hierarchy that
// handles each:
//   enter / exit        when the element under the pointer changes
//   down                when the pointer goes down (the pressed object)
//   begin drag, drag    once it has moved dragThreshold pixels from where it went down
//   up, click, end drag when it goes up (click only over the pressed object, and not after a drag
//                       that another object took)
// Every component of that object that implements the handler is called. IsPointerOverGameObject
// tells whether a pointer is over a UI element this frame. Dispatch allocates nothing.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/InputState.h"

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <vector>

namespace engine {

class Canvas;
class GameObject;

struct PointerEventData {
    int32_t pointerId = 0;
    glm::vec2 position{0.0f};      // screen pixels, y up
    glm::vec2 delta{0.0f};         // this frame's movement, screen pixels
    glm::vec2 pressPosition{0.0f}; // where it went down
    GameObject* pointerEnter = nullptr;
    GameObject* pointerPress = nullptr;
    GameObject* pointerDrag = nullptr;
    Canvas* canvas = nullptr; // the canvas of the element hit
    bool dragging = false;
    bool eligibleForClick = false;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& data) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

class EventSystem : public Component {
public:
    static constexpr int kExecutionOrder = -1000;

    // The enabled event system last enabled, or null.
    static EventSystem* current();
    // Makes system the current one and gives back the previous (a host switching to its own).
    static EventSystem* ExchangeCurrent(EventSystem* system);

    float dragThreshold() const { return m_DragThreshold; }
    void SetDragThreshold(float pixels) { m_DragThreshold = pixels; }
    // The camera that world-space canvases are seen through: its view-projection matrix.
    void SetWorldCamera(const glm::mat4& viewProjection) {
        m_viewProjection = viewProjection;
        m_hasCamera = true;
    }

    bool IsPointerOverGameObject(int32_t pointerId = 0) const;
    // Whether any pointer that is down (or went up this frame) is over a UI element: touches that
    // the UI takes and the scene should not.
    bool IsAnyPressedPointerOverUI(const InputState& input) const;
    // The element under a screen position, and its canvas.
    GameObject* Raycast(glm::vec2 screen, Canvas** canvas = nullptr) const;

    // Runs a frame of events from this input state (OnUpdate uses Input()).
    void Process(const InputState& input);

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override { Process(Input()); }

    static void Reflect(TypeBuilder<EventSystem>& t);

private:
    struct Pointer {
        int32_t id = -1;
        Ref<GameObject> enter, press, drag;
        glm::vec2 pressPosition{0.0f};
        bool dragging = false;
        bool eligibleForClick = false;
        bool over = false;
        bool seen = false;
    };
    void Handle(Pointer& record, const PointerState& state);
    void ChangeEnter(Pointer& record, GameObject* hit, PointerEventData& data);
    void Release(Pointer& record, GameObject* hit, PointerEventData& data);
    Pointer* Record(int32_t id);

    float m_DragThreshold = 10.0f;
    std::array<Pointer, InputState::kMaxPointers> m_pointers{};
    std::vector<Canvas*> m_canvases; // this frame's canvases in hit order
    glm::mat4 m_viewProjection{1.0f};
    bool m_hasCamera = false;
};

} // namespace engine
