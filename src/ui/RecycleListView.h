#pragma once
// A vertical list for long data lists: one lightweight entry per data object, and a view (a holder
// object instantiated from a template) only for the entries in or near the visible area. Views that
// scroll out are deactivated and kept per template, to show other data later; entries of different
// kinds may use different templates. Scrolling is by vertical drags with linear inertia, and the
// list can scroll itself to a data object. Heights come from the views as they are bound (a view
// with a ContentSizeFitter is sized first), so rows may differ; unmeasured entries count 1 unit.
// Data objects are the caller's: the list keeps their addresses and compares them by identity.

#include "engine/content/Reflect.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

#include <unordered_map>
#include <vector>

namespace Tessmark {

class RecycleListView : public engine::Component,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
public:
    class IHandler {
    public:
        virtual ~IHandler() = default;
        virtual const engine::Template* GetTemplate(const void* data) = 0;
        virtual void UpdateView(const void* data, engine::GameObject& holder) = 0;
    };

    class ViewItem {
    public:
        explicit ViewItem(const void* data) : data(data) {}
        const void* data;
        float height = 0.0f;
        engine::Ref<engine::RectTransform> rectTf;
        // Consecutive entries are 1 unit apart.
        float Height() const { return height + 1.0f; }
        float LocalPos() const { return localPos; }
        void UpdateLocalPos(float pos) { localPos = pos; }
        void UpdateHeight();
        engine::GameObject* GetObjectHolderForRecycle();
        void UpdatePosition(float viewPos);

    private:
        float localPos = 0.0f;
    };

    float topRecycleDelayOffset = 0.0f;
    float botRecycleDelayOffset = 0.0f;

    void Init(IHandler* handler) { recursiveListViewHandler = handler; }
    void AppendData(const std::vector<const void*>& data);
    void InsertAt(size_t index, const void* data);
    void ClearData();
    size_t ItemCount() const { return items.size(); }
    void ScrollTo(const void* data);
    void SetPositionTO(const void* data);
    void GetAllView(std::vector<engine::GameObject*>& out) const;
    float Position() const { return _position; }
    void SetPosition(float position) { _position = position; }
    int LastFirstItemInVP() const { return lastFirstItemInVP; }
    bool autoScrolling() const { return autoScroll; }
    const std::vector<ViewItem>& entries() const { return items; }
    // Holders made so far, bound or idle: how many views the list has ever needed.
    size_t holderCount() const { return m_holders; }

    void OnBeginDrag(const engine::PointerEventData& data) override;
    void OnDrag(const engine::PointerEventData& data) override;
    void OnEndDrag(const engine::PointerEventData& data) override;
    void OnUpdate() override;

    static void Reflect(engine::TypeBuilder<RecycleListView>& t);

private:
    bool InViewPort(float localPos, float height) const;
    float ViewPortLength();
    float ScaleFactor();
    engine::GameObject* GetHolder(const void* data);
    void CacheHolder(ViewItem& item);
    float Measure(engine::RectTransform& holder);

    bool autoScroll = false;
    int targetScroll = -1;
    bool isDragging = true;
    float endDragVelocity = 0.0f;
    bool emitDragEvents = false;
    engine::Ref<engine::Component> beginDragHandler, dragHandler, endDragHandler;
    float _position = 0.0f;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::RectTransform> _selfRectTf;
    int lastFirstItemInVP = 0;
    std::vector<ViewItem> items;
    std::unordered_map<const engine::Template*, std::vector<engine::Ref<engine::GameObject>>> cache;
    IHandler* recursiveListViewHandler = nullptr;
    float m_viewPort = 0.0f; // this update's view-port length
    size_t m_holders = 0;
};

} // namespace Tessmark
