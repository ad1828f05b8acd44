/*
 * Lays out a row of elements around one scroll position and moves that position by dragging,
 * coasting and snapping. OnDrag, Coast, Snap and SetPosition change m_position and then call
 * UpdateViewPosition, which wraps it, places the elements and works out the central one. The end
 * of a drag starts Coast, which hands over to Snap; both are kept in the one handle snapCR,
 * through which a new drag or ScrollToItem stops them. Init must supply the elements first.
 */
#include "ui/CentralSnapScrollView.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace Tessmark {

namespace {
float Sign(float v) {
    return v < 0.0f ? -1.0f : 1.0f;
}
int RoundHalfEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}
// C++ remainders keep the sign of a, so n is added back: -1 with n = 5 gives 4. n must be above 0.
int PositiveModulo(int a, int n) {
    return ((a % n) + n) % n;
}
} // namespace

void CentralSnapScrollView::Reflect(engine::TypeBuilder<CentralSnapScrollView>& t) {
    t.Field("OnIndexChanged", &CentralSnapScrollView::OnIndexChanged)
        .Field("spacing", &CentralSnapScrollView::spacing)
        .Field("zeroSpacing", &CentralSnapScrollView::zeroSpacing)
        .Field("snapTime", &CentralSnapScrollView::snapTime)
        .Field("inertia", &CentralSnapScrollView::inertia)
        .Field("autoInit", &CentralSnapScrollView::autoInit);
}

float CentralSnapScrollView::ScaleFactor() {
    if (!_canvas)
        _canvas = gameObject().GetComponentInParent<engine::Canvas>(true);
    const engine::Canvas* canvas = _canvas.Get();
    return canvas ? canvas->scaleFactor() : 1.0f;
}

void CentralSnapScrollView::OnStart() {
    if (!autoInit)
        return;
    std::vector<engine::RectTransform*> children;
    for (engine::Transform* child : transform().children())
        children.push_back(child->gameObject().GetComponent<engine::RectTransform>());
    Init(std::move(children));
}

// The raw pointers are kept and used on every update, so the elements must live as long as the
// view uses them.
void CentralSnapScrollView::Init(std::vector<engine::RectTransform*> childElements) {
    m_childElements = std::move(childElements);
    m_displayList = m_childElements;
    m_viewList = m_childElements;
    m_position = 0.0f;
    UpdateViewPosition();
}

void CentralSnapScrollView::UpdateViewPosition() {
    const int n = static_cast<int>(m_displayList.size());
    if (n == 0)
        return;
    m_viewList.clear();
    const float s = spacing;
    const float a = s * static_cast<float>(n - 1);
    const float period = s * static_cast<float>(n);
    // Wrap by whole periods, so that every element keeps its place.
    if (a > 0.0f && period > 0.0f) {
        // With five elements 300 apart, a is 1200 and the period 1500: position -1300 becomes 200,
        // and 1300 becomes -200.
        if (m_position < -a)
            m_position += std::ceil((-a - m_position) / period) * period;
        else if (m_position > a)
            m_position -= std::ceil((m_position - a) / period) * period;
    }
    // Picks the leftmost of n consecutive slots so that the row spreads to both sides: at position
    // 0 with those five elements, p is -600, b is 0 and the slots run from -2 to 2.
    int firstSlot = 0;
    if (a > 0.0f) {
        const float p = m_position - 0.5f * a;
        const int b = RoundHalfEven(p / a);
        firstSlot = RoundHalfEven((p - static_cast<float>(b)) / s);
    } else if (s != 0.0f) {
        firstSlot = RoundHalfEven(m_position / s);
    }
    const int q = firstSlot / n;
    const int k = std::max(0, 1 - q) * n;
    float nearest = 0.0f;
    for (int c = firstSlot; c < firstSlot + n; ++c) {
        const float x = s * static_cast<float>(c) - m_position;
        if (c == firstSlot || std::abs(x) < nearest) {
            nearest = std::abs(x);
            m_zeroPaddingIndex = c;
        }
        // A null element still goes into m_viewList, so that view index i keeps meaning slot
        // firstSlot + i.
        engine::RectTransform* element = m_displayList[static_cast<size_t>(PositiveModulo(c + k, n))];
        m_viewList.push_back(element);
        if (element)
            element->SetAnchoredPosition({x, element->anchoredPosition().y});
    }
    for (engine::RectTransform* element : m_viewList) {
        if (!element)
            continue;
        const float x = element->anchoredPosition().x;
        // t is 0 at the centre and 1 from one spacing away. With both spacings at 300 the central
        // element is 900 wide, and a neighbour at x = 300 moves out to 600 and is 300 wide.
        const float t = s != 0.0f ? std::clamp(std::abs(x) / s, 0.0f, 1.0f) : 1.0f;
        element->SetAnchorMin({0.5f, element->anchorMin().y});
        element->SetAnchorMax({0.5f, element->anchorMax().y});
        element->SetAnchoredPosition({x + zeroSpacing * t * Sign(x), element->anchoredPosition().y});
        const float width = (s + 2.0f * zeroSpacing) + (s - (s + 2.0f * zeroSpacing)) * t;
        element->SetSizeDelta({width, element->sizeDelta().y});
    }
    m_currentCentralViewIndex = m_zeroPaddingIndex;
    const int central = PositiveModulo(m_zeroPaddingIndex + k, n);
    // Compared by element, not by slot, so a wrap that only renumbers the slots raises no event.
    if (central != m_currentCentralIndex) {
        m_currentCentralIndex = central;
        OnIndexChanged.Invoke();
        IndexPositionChanged.Invoke();
    }
}

void CentralSnapScrollView::OnBeginDrag(const engine::PointerEventData&) {
    StopRoutine(snapCR);
}

void CentralSnapScrollView::OnDrag(const engine::PointerEventData& data) {
    if (m_isBlock)
        return;
    // Pointer movement becomes canvas units: a delta of 30 at scale 2 moves the row by 15. The
    // position falls as the pointer goes right, because x is the slot offset minus the position.
    const float step = data.delta.x / ScaleFactor();
    m_position -= step;
    m_velocity = -step;
    UpdateViewPosition();
}

void CentralSnapScrollView::OnEndDrag(const engine::PointerEventData&) {
    snapCR = StartRoutine(Coast());
}

engine::Routine CentralSnapScrollView::Coast() {
    // The speed is in units per frame, taken from the last drag step, and inertia is what it loses
    // per second: at inertia 100, a frame of 0.02 s lowers 20 to 18.
    float speed = std::abs(m_velocity);
    const float direction = Sign(m_velocity);
    while (speed > 0.0f) {
        co_await engine::NextFrame();
        speed -= time().deltaTime * inertia;
        const float before = m_position;
        m_position += speed * direction;
        UpdateViewPosition();
        if (m_position == before)
            break;
    }
    // The central slot is read after the last wrap, so it fits the current m_position.
    snapCR = StartRoutine(Snap(m_currentCentralViewIndex));
}

engine::Routine CentralSnapScrollView::Snap(int slot) {
    const float target = spacing * static_cast<float>(slot);
    const float distance = std::abs(target - m_position);
    const float direction = Sign(target - m_position);
    const float speed = snapTime > 0.0f ? distance / snapTime : distance * 1e30f;
    // Progress is counted as distance covered, because a wrap in UpdateViewPosition can shift
    // m_position by a whole period, after which a comparison with target would mislead.
    float moved = 0.0f;
    while (moved < distance) {
        co_await engine::NextFrame();
        const float step = std::min(time().deltaTime * speed, distance - moved);
        m_position += step * direction;
        moved += step;
        UpdateViewPosition();
    }
}

int CentralSnapScrollView::IndexInView(const engine::RectTransform* item) const {
    const auto it = std::find(m_viewList.begin(), m_viewList.end(), item);
    return it == m_viewList.end() ? -1 : static_cast<int>(it - m_viewList.begin());
}

void CentralSnapScrollView::ScrollToItem(engine::RectTransform* viewItem) {
    if (m_isBlock)
        return;
    const int i = IndexInView(viewItem);
    const int n = static_cast<int>(m_displayList.size());
    if (i < 0 || n == 0)
        return;
    const int j = IndexInView(m_displayList[static_cast<size_t>(m_currentCentralIndex)]);
    StopRoutine(snapCR);
    // The central element has view index j and slot m_currentCentralViewIndex, so the item is i -
    // j slots away from it: i = 4, j = 2 and central slot 0 give slot 2.
    snapCR = StartRoutine(Snap(i + m_currentCentralViewIndex - j));
}

void CentralSnapScrollView::SetPosition(engine::RectTransform* viewItem) {
    const int i = IndexInView(viewItem);
    const int n = static_cast<int>(m_displayList.size());
    if (i < 0 || n == 0)
        return;
    const int j = IndexInView(m_displayList[static_cast<size_t>(m_currentCentralIndex)]);
    m_position = spacing * static_cast<float>(i + m_currentCentralViewIndex - j);
    UpdateViewPosition();
}

} // namespace Tessmark
