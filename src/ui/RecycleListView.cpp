/*
 * Shows a vertical list with few scene objects by binding holders only to the entries in view.
 * OnUpdate does the work: it moves _position by coasting, walks the entries from the top while
 * summing their heights, takes holders from a cache kept per template, returns those that leave
 * the view, and places the bound ones. Drags, ScrollTo and SetPositionTO only change the scroll
 * state that the next OnUpdate acts on. Until recursiveListViewHandler is set OnUpdate does
 * nothing, since the handler names the templates and fills the holders.
 */
#include "ui/RecycleListView.h"

#include "engine/content/SceneLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace Tessmark {

void RecycleListView::Reflect(engine::TypeBuilder<RecycleListView>& t) {
    t.Field("topRecycleDelayOffset", &RecycleListView::topRecycleDelayOffset)
        .Field("botRecycleDelayOffset", &RecycleListView::botRecycleDelayOffset)
        .Field("emitDragEvents", &RecycleListView::emitDragEvents)
        .Field("beginDragHandler", &RecycleListView::beginDragHandler)
        .Field("dragHandler", &RecycleListView::dragHandler)
        .Field("endDragHandler", &RecycleListView::endDragHandler);
}

void RecycleListView::ViewItem::UpdateHeight() {
    // An entry without a holder keeps its last height, so the entries below it stay in place.
    if (const engine::RectTransform* rt = rectTf.Get())
        height = rt->sizeDelta().y;
}

engine::GameObject* RecycleListView::ViewItem::GetObjectHolderForRecycle() {
    engine::RectTransform* rt = rectTf.Get();
    // Cleared before the return, so the entry gives its holder up once; a second call yields null.
    rectTf = nullptr;
    return rt ? &rt->gameObject() : nullptr;
}

void RecycleListView::ViewItem::UpdatePosition(float viewPos) {
    // Entries lie downward from the top: localPos 300 at view position 100 gives y = -200.
    if (engine::RectTransform* rt = rectTf.Get())
        rt->SetAnchoredPosition({rt->anchoredPosition().x, viewPos - localPos});
}

void RecycleListView::AppendData(const std::vector<const void*>& data) {
    for (const void* d : data)
        items.emplace_back(d);
}

void RecycleListView::InsertAt(size_t index, const void* data) {
    items.emplace(items.begin() + static_cast<std::ptrdiff_t>(std::min(index, items.size())), data);
}

void RecycleListView::ClearData() {
    // Holders go back to the cache first; after the clear no entry would refer to them to switch
    // them off.
    for (ViewItem& item : items)
        CacheHolder(item);
    items.clear();
    _position = 0.0f;
}

void RecycleListView::GetAllView(std::vector<engine::GameObject*>& out) const {
    for (const ViewItem& item : items)
        if (const engine::RectTransform* rt = item.rectTf.Get()) {
            engine::GameObject* holder = &rt->gameObject();
            if (std::find(out.begin(), out.end(), holder) == out.end())
                out.push_back(holder);
        }
}

float RecycleListView::ScaleFactor() {
    if (!_canvas)
        _canvas = gameObject().GetComponentInParent<engine::Canvas>(true);
    const engine::Canvas* canvas = _canvas.Get();
    return canvas ? canvas->scaleFactor() : 1.0f;
}

float RecycleListView::ViewPortLength() {
    if (!_selfRectTf)
        _selfRectTf = gameObject().GetComponent<engine::RectTransform>();
    const engine::RectTransform* rt = _selfRectTf.Get();
    if (!rt)
        return 0.0f;
    const float laidOut = engine::Canvas::LocalRectOf(rt->gameObject()).height();
    return laidOut > 0.0f ? laidOut : rt->sizeDelta().y;
}

bool RecycleListView::InViewPort(float localPos, float height) const {
    // d is the y of the entry's top edge and d - height that of its bottom edge. With _position
    // 100, an entry at 50 that is 100 high has edges at 50 and -50, so it is in view. The last two
    // tests catch an entry that spans an edge of the band, even one taller than the whole band.
    const float d = _position - localPos;
    const float top = topRecycleDelayOffset;
    const float bottom = -m_viewPort - botRecycleDelayOffset;
    auto within = [&](float v) { return v >= bottom && v <= top; };
    return within(d) || within(d - height) || (d - height <= top && top <= d) ||
           (d - height <= bottom && bottom <= d);
}

engine::GameObject* RecycleListView::GetHolder(const void* data) {
    const engine::Template* original = recursiveListViewHandler->GetTemplate(data);
    if (!original)
        return nullptr;
    std::vector<engine::Ref<engine::GameObject>>& idle = cache[original];
    // Holders destroyed while idle come back null and are dropped.
    while (!idle.empty()) {
        engine::GameObject* holder = idle.back().Get();
        idle.pop_back();
        if (holder) {
            holder->SetActive(true);
            return holder;
        }
    }
    engine::GameObject* made = engine::Instantiate(*original, &transform());
    m_holders += made != nullptr;
    return made;
}

void RecycleListView::CacheHolder(ViewItem& item) {
    if (!recursiveListViewHandler)
        return;
    // The handler must name the same template as when the holder was taken, or the holder lands in
    // another template's pool.
    const engine::Template* original = recursiveListViewHandler->GetTemplate(item.data);
    std::vector<engine::Ref<engine::GameObject>>& idle = cache[original];
    if (engine::GameObject* holder = item.GetObjectHolderForRecycle()) {
        holder->SetActive(false);
        idle.emplace_back(holder);
    }
}

float RecycleListView::Measure(engine::RectTransform& holder) {
    // Sizing the holder to its content stands for rebuilding its layout.
    if (engine::ContentSizeFitter* fitter = holder.gameObject().GetComponent<engine::ContentSizeFitter>())
        fitter->Fit(holder, glm::vec2(0.0f));
    return holder.sizeDelta().y;
}

void RecycleListView::OnUpdate() {
    if (items.empty() || !recursiveListViewHandler)
        return;
    m_viewPort = ViewPortLength();
    const float delta = time().deltaTime;
    if (!isDragging && !autoScroll) {
        // The velocity is in units per frame and loses 60 per second: with a frame of 0.05 s, 20
        // becomes 17.
        const float m = std::abs(endDragVelocity) - 60.0f * delta;
        if (m > 0.0f) {
            endDragVelocity = std::copysign(m, endDragVelocity);
            _position += endDragVelocity;
        } else {
            endDragVelocity = 0.0f;
        }
    }
    if (_position < 0.0f) {
        _position = 0.0f;
        endDragVelocity = 0.0f;
    }
    float offset = 0.0f;
    int lastVisible = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        ViewItem& item = items[i];
        item.UpdateHeight();
        // Tested with offset, because the entry's stored position is still that of the last
        // update.
        const bool visible = InViewPort(offset, item.Height());
        if (visible && !item.rectTf) {
            if (engine::GameObject* holder = GetHolder(item.data)) {
                item.rectTf = holder->GetComponent<engine::RectTransform>();
                recursiveListViewHandler->UpdateView(item.data, *holder);
                if (engine::RectTransform* rt = item.rectTf.Get()) {
                    const float old = item.height;
                    item.height = Measure(*rt);
                    // An entry above the first one seen last time may change height on measuring;
                    // moving _position by the same amount keeps the entries below still. Growing
                    // from 100 to 140 adds 40.
                    if (static_cast<int>(i) < lastFirstItemInVP)
                        _position += item.height - old;
                }
            }
            // That shift may have pushed the previous entry out of view after its own turn in the
            // loop.
            if (i > 0 && !InViewPort(items[i - 1].LocalPos(), items[i - 1].Height()))
                CacheHolder(items[i - 1]);
        }
        if (visible)
            lastVisible = static_cast<int>(i);
        item.UpdateLocalPos(offset);
        if (!visible)
            CacheHolder(item);
        offset += item.Height();
    }
    const float total = offset;
    // Past the end: also when a jump left no entry in view at all, which would otherwise show an
    // empty list for good.
    const bool lastInView = lastVisible == static_cast<int>(items.size()) - 1;
    // With a total of 1000 and a viewport of 600, position 450 goes back to 400; a list shorter
    // than the viewport goes back to 0.
    if ((lastInView || lastVisible < 0) && _position > total - m_viewPort && _position > 0.0f) {
        _position = std::max(0.0f, total - m_viewPort);
        endDragVelocity = 0.0f;
        autoScroll = false;
    }
    for (ViewItem& item : items)
        item.UpdatePosition(_position);
    if (autoScroll && targetScroll >= 0 && targetScroll < static_cast<int>(items.size())) {
        const ViewItem& target = items[static_cast<size_t>(targetScroll)];
        if (InViewPort(target.LocalPos(), target.Height())) {
            autoScroll = false;
        } else {
            // Five viewport lengths a second, clamped so that the last step does not overshoot.
            // The scroll ends once the target is in view, not when it reaches the top.
            const float step = 5.0f * m_viewPort * delta;
            const float to = target.LocalPos();
            _position += std::clamp(to - _position, -step, step);
        }
    }
    for (size_t i = 0; i < items.size(); ++i)
        if (InViewPort(items[i].LocalPos(), items[i].Height())) {
            lastFirstItemInVP = static_cast<int>(i);
            break;
        }
}

void RecycleListView::ScrollTo(const void* data) {
    // Entries are matched by pointer, the first match wins, and data not in the list changes
    // nothing.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].data == data) {
            targetScroll = static_cast<int>(i);
            autoScroll = true;
            return;
        }
}

void RecycleListView::SetPositionTO(const void* data) {
    float offset = 0.0f;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].data == data) {
            // Marks the target as first in view, so that entries above it measured in the next
            // update shift _position instead of displacing the target.
            lastFirstItemInVP = static_cast<int>(i);
            _position = offset;
            return;
        }
        offset += items[i].Height();
    }
}

void RecycleListView::OnBeginDrag(const engine::PointerEventData& data) {
    if (!enabled())
        return;
    const float length = glm::length(data.delta);
    // The vertical part of the unit direction must exceed 0.5: (8, 6) gives 0.6 and drags the
    // list, while (9, 4) gives about 0.41 and can go to the outer handler. The choice holds for
    // the whole gesture.
    const bool vertical = length > 0.0f && std::abs(data.delta.y / length) > 0.5f;
    isDragging = vertical && !autoScroll;
    if (isDragging) {
        endDragVelocity = 0.0f;
    } else if (emitDragEvents) {
        if (auto* outer = dynamic_cast<engine::IBeginDragHandler*>(beginDragHandler.Get()))
            outer->OnBeginDrag(data);
    }
}

void RecycleListView::OnDrag(const engine::PointerEventData& data) {
    if (isDragging) {
        const float step = data.delta.y / ScaleFactor();
        _position += step;
        endDragVelocity = step;
    } else if (emitDragEvents) {
        if (auto* outer = dynamic_cast<engine::IDragHandler*>(dragHandler.Get()))
            outer->OnDrag(data);
    }
}

void RecycleListView::OnEndDrag(const engine::PointerEventData& data) {
    // Read before the flag is cleared, since only a drag this list did not take is passed on.
    const bool wasDragging = isDragging;
    isDragging = false;
    if (!wasDragging && emitDragEvents)
        if (auto* outer = dynamic_cast<engine::IEndDragHandler*>(endDragHandler.Get()))
            outer->OnEndDrag(data);
}

} // namespace Tessmark
