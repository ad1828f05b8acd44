#pragma once
// Relays the UI event system's pointer and drag notifications for a UI element as events, so that
// other code can follow touches on it without a component of its own. The record is passed on
// unchanged.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/ui/EventSystem.h"

namespace Orvelle::Events {

class TouchInteractionCallback : public engine::Component,
                                 public engine::IPointerDownHandler,
                                 public engine::IPointerUpHandler,
                                 public engine::IDragHandler,
                                 public engine::IBeginDragHandler,
                                 public engine::IEndDragHandler {
public:
    using PointerEvent = engine::Event<void(const engine::PointerEventData&)>;

    PointerEvent onBeginDrag;
    PointerEvent onEndDrag;
    PointerEvent onDrag;
    PointerEvent onPointerDown;
    PointerEvent onPointerUp;

    void OnPointerDown(const engine::PointerEventData& data) override { onPointerDown.Invoke(data); }
    void OnPointerUp(const engine::PointerEventData& data) override { onPointerUp.Invoke(data); }
    void OnDrag(const engine::PointerEventData& data) override { onDrag.Invoke(data); }
    void OnBeginDrag(const engine::PointerEventData& data) override { onBeginDrag.Invoke(data); }
    void OnEndDrag(const engine::PointerEventData& data) override { onEndDrag.Invoke(data); }
};

} // namespace Orvelle::Events
