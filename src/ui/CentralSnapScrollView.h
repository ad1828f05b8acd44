#pragma once
// A horizontal, endlessly wrapping carousel: drag it sideways, it coasts with inertia, then snaps so
// that one element sits in the centre, drawn wider with its neighbours pushed outward. Whenever the
// central element changes it raises OnIndexChanged, then IndexPositionChanged. Slot c sits at
// x = spacing * c - position; the view wraps by whole periods of the element row, so a wrap never
// shifts the elements. With one element it simply stays central; with none it does nothing.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/events/SceneEvent.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

#include <vector>

namespace Tessmark {

class CentralSnapScrollView : public engine::Component,
                              public engine::IBeginDragHandler,
                              public engine::IDragHandler,
                              public engine::IEndDragHandler {
public:
    engine::SceneEvent OnIndexChanged;
    engine::Event<void()> IndexPositionChanged;

    float spacing = 300.0f;
    float zeroSpacing = 300.0f;
    float snapTime = 0.2f;
    float inertia = 100.0f;
    bool autoInit = true;

    void Init(std::vector<engine::RectTransform*> childElements);
    void ScrollToItem(engine::RectTransform* viewItem);
    void SetPosition(engine::RectTransform* viewItem);
    int CurrentCentralIndex() const { return m_currentCentralIndex; }
    bool IsBlock() const { return m_isBlock; }
    void SetIsBlock(bool block) { m_isBlock = block; }
    float position() const { return m_position; }
    const std::vector<engine::RectTransform*>& viewList() const { return m_viewList; }

    void OnBeginDrag(const engine::PointerEventData& data) override;
    void OnDrag(const engine::PointerEventData& data) override;
    void OnEndDrag(const engine::PointerEventData& data) override;
    void OnStart() override;

    static void Reflect(engine::TypeBuilder<CentralSnapScrollView>& t);

private:
    void UpdateViewPosition();
    float ScaleFactor();
    engine::Routine Coast();
    engine::Routine Snap(int slot);
    int IndexInView(const engine::RectTransform* item) const;

    engine::RoutineHandle snapCR;
    engine::Ref<engine::Canvas> _canvas;
    std::vector<engine::RectTransform*> m_childElements;
    std::vector<engine::RectTransform*> m_displayList;
    std::vector<engine::RectTransform*> m_viewList;
    int m_currentCentralIndex = 0;
    int m_currentCentralViewIndex = 0;
    float m_position = 0.0f;
    int m_zeroPaddingIndex = 0;
    float m_velocity = 0.0f;
    bool m_isBlock = false;
};

} // namespace Tessmark
