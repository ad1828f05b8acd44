/*
 * Sizes and positions UI children by writing their RectTransforms, and works out how large an
 * element wants to be. Arrange first counts or measures the participating children, then hands
 * each one's rectangle to Place, which overwrites its anchors, size delta and anchored position.
 * Measuring goes through PreferredSizeOf, which calls a nested group's PreferredSize and so
 * recurses down the tree. Fit takes the same measurement to resize its own element. Groups keep no
 * measurements between calls.
 */
#include "engine/ui/Layout.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Children that take part in a layout, visited in sibling order.
template <class Visit> void ForEachLaidOutChild(Transform& node, Visit&& visit) {
    // Measuring and placing both use this filter, so their counts and order agree; a mismatch
    // would give wrong free space or grid cells.
    for (Transform* child : node.children()) {
        GameObject& object = child->gameObject();
        if (!object.IsAlive() || !object.activeSelf())
            continue;
        if (RectTransform* rt = object.GetComponent<RectTransform>())
            visit(object, *rt);
    }
}

// 0, 0.5 or 1: where free space puts the content along an axis (x: left..right, y: top..bottom).
float AlignmentFraction(TextAnchor anchor, int axis) {
    // Relies on TextAnchor listing its values row by row, three to a row: index 5 gives 1 on x (5
    // % 3 = 2) and 0.5 on y (5 / 3 = 1).
    const int index = static_cast<int>(anchor);
    return 0.5f * static_cast<float>(axis == 0 ? index % 3 : index / 3);
}
} // namespace

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
    t.Field("m_Padding", &LayoutGroup::m_Padding).Field("m_ChildAlignment", &LayoutGroup::m_ChildAlignment);
}

void HorizontalOrVerticalLayoutGroup::Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
    t.Field("m_Spacing", &HorizontalOrVerticalLayoutGroup::m_Spacing)
        .Field("m_ChildControlWidth", &HorizontalOrVerticalLayoutGroup::m_ChildControlWidth)
        .Field("m_ChildControlHeight", &HorizontalOrVerticalLayoutGroup::m_ChildControlHeight)
        .Field("m_ChildForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandWidth)
        .Field("m_ChildForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandHeight);
}

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
    t.Field("m_CellSize", &GridLayoutGroup::m_CellSize)
        .Field("m_Spacing", &GridLayoutGroup::m_Spacing)
        .Field("m_Constraint", &GridLayoutGroup::m_Constraint)
        .Field("m_ConstraintCount", &GridLayoutGroup::m_ConstraintCount);
}

void ContentSizeFitter::Reflect(TypeBuilder<ContentSizeFitter>& t) {
    t.Field("m_HorizontalFit", &ContentSizeFitter::m_HorizontalFit)
        .Field("m_VerticalFit", &ContentSizeFitter::m_VerticalFit);
}

// An enabled layout group takes precedence over a graphic on the same object, so a panel with a
// background image is sized by its children. The group ignores currentSize.
glm::vec2 LayoutGroup::PreferredSizeOf(GameObject& object, glm::vec2 currentSize) {
    if (LayoutGroup* group = object.GetComponent<LayoutGroup>(); group && group->enabled())
        return group->PreferredSize(object.transform());
    if (Graphic* graphic = object.GetComponent<Graphic>(); graphic && graphic->enabled())
        return graphic->PreferredSize(currentSize);
    return currentSize;
}

// Both anchors sit on the parent's top-left corner, so the anchored span is zero and the size
// delta is the whole size. Anchored y grows upward, hence the negation: topLeft (10, 20), size
// (100, 40) and a centred pivot give (60, -40).
void LayoutGroup::Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) {
    child.SetAnchorMin({0.0f, 1.0f});
    child.SetAnchorMax({0.0f, 1.0f});
    child.SetSizeDelta(size);
    const glm::vec2 pivot = child.pivot();
    child.SetAnchoredPosition({topLeft.x + size.x * pivot.x, -(topLeft.y + size.y * (1.0f - pivot.y))});
}

// Sums the children along the main axis and takes the largest across it. A child whose axis is not
// controlled counts with its own size delta, as it does in Arrange.
glm::vec2 HorizontalOrVerticalLayoutGroup::PreferredSize(Transform& node) {
    const int main = m_axis, cross = 1 - m_axis;
    glm::vec2 total(0.0f);
    int count = 0;
    ForEachLaidOutChild(node, [&](GameObject& object, RectTransform& rt) {
        const bool controlMain = main == 0 ? m_ChildControlWidth : m_ChildControlHeight;
        const bool controlCross = cross == 0 ? m_ChildControlWidth : m_ChildControlHeight;
        const glm::vec2 preferred = PreferredSizeOf(object, rt.sizeDelta());
        const glm::vec2 own = rt.sizeDelta();
        total[main] += controlMain ? preferred[main] : own[main];
        total[cross] = std::max(total[cross], controlCross ? preferred[cross] : own[cross]);
        ++count;
    });
    // Without the clamp an empty group would subtract one spacing from its padding.
    total[main] += m_Spacing * static_cast<float>(std::max(count - 1, 0));
    return total + glm::vec2(m_Padding.x + m_Padding.y, m_Padding.z + m_Padding.w);
}

void HorizontalOrVerticalLayoutGroup::Arrange(Transform& node, glm::vec2 size) {
    const int main = m_axis, cross = 1 - m_axis;
    const bool control[2] = {m_ChildControlWidth, m_ChildControlHeight};
    const bool expand[2] = {m_ChildForceExpandWidth, m_ChildForceExpandHeight};
    const glm::vec2 inner =
        glm::max(size - glm::vec2(m_Padding.x + m_Padding.y, m_Padding.z + m_Padding.w), glm::vec2(0.0f));
    // First pass: sizes along the main axis and the free space left.
    float used = 0.0f;
    // The flags belong to the group, so expanding ends up as either 0 or count.
    int count = 0, expanding = 0;
    ForEachLaidOutChild(node, [&](GameObject& object, RectTransform& rt) {
        used += control[main] ? PreferredSizeOf(object, rt.sizeDelta())[main] : rt.sizeDelta()[main];
        ++count;
        expanding += control[main] && expand[main];
    });
    if (count == 0)
        return;
    used += m_Spacing * static_cast<float>(count - 1);
    const float free = inner[main] - used;
    // With 300 inside, two children preferring 100 and a spacing of 10, used is 210, free is 90
    // and each child grows by 45. Children are not shrunk when free is negative.
    const float share = expanding > 0 && free > 0.0f ? free / static_cast<float>(expanding) : 0.0f;
    // Alignment matters only when space is left over and no child absorbs it. An overflowing run
    // starts at the left or top padding and runs past the far side.
    const float lead =
        expanding > 0 || free <= 0.0f ? 0.0f : free * AlignmentFraction(m_ChildAlignment, main);
    float pen = lead;
    ForEachLaidOutChild(node, [&](GameObject& object, RectTransform& rt) {
        // Must be read before Place, which overwrites the size delta that measuring starts from.
        const glm::vec2 preferred =
            control[main] || control[cross] ? PreferredSizeOf(object, rt.sizeDelta()) : glm::vec2(0.0f);
        glm::vec2 childSize = rt.sizeDelta();
        if (control[main])
            childSize[main] = preferred[main] + (expand[main] ? share : 0.0f);
        // A controlled child never exceeds the inner size across the run, unlike along it.
        if (control[cross])
            childSize[cross] = expand[cross] ? inner[cross] : std::min(preferred[cross], inner[cross]);
        glm::vec2 at;
        at[main] = pen;
        // An uncontrolled child may be larger than the inner size; centred, 140 in 100 gives -20
        // and overhangs equally on both sides.
        at[cross] = (inner[cross] - childSize[cross]) * AlignmentFraction(m_ChildAlignment, cross);
        Place(rt, glm::vec2(m_Padding.x, m_Padding.z) + at, childSize);
        pen += childSize[main] + m_Spacing;
    });
}

// Returns at least 1, because callers divide by the result.
int GridLayoutGroup::Columns(int children, float innerWidth) const {
    const int count = std::max(m_ConstraintCount, 1);
    if (m_Constraint == Constraint::FixedColumnCount)
        return count;
    // Rounds up so that the children fit in the fixed number of rows: 7 children in 3 rows need (7
    // + 2) / 3 = 3 columns.
    if (m_Constraint == Constraint::FixedRowCount)
        return std::max((children + count - 1) / count, 1);
    // The last column has no gap after it, so one spacing is added to the width: 320 with cells of
    // 100 and gaps of 10 gives 330 / 110 = 3 columns, where 320 / 110 would give 2. A step of zero
    // or less falls back to one column.
    const float step = m_CellSize.x + m_Spacing.x;
    return step > 0.0f ? std::max(static_cast<int>(std::floor((innerWidth + m_Spacing.x) / step)), 1) : 1;
}

glm::vec2 GridLayoutGroup::PreferredSize(Transform& node) {
    int count = 0;
    ForEachLaidOutChild(node, [&](GameObject&, RectTransform&) { ++count; });
    const int columns = Columns(count, m_CellSize.x * static_cast<float>(std::max(count, 1)));
    const int rows = count > 0 ? (count + columns - 1) / columns : 0;
    const auto extent = [](int n, float cell, float gap) {
        return n > 0 ? cell * static_cast<float>(n) + gap * static_cast<float>(n - 1) : 0.0f;
    };
    // A row that is not full asks only for the cells it uses: 2 children under a fixed count of 5
    // columns are two cells wide. With no children only the padding remains.
    return {m_Padding.x + m_Padding.y + extent(std::min(count, columns), m_CellSize.x, m_Spacing.x),
            m_Padding.z + m_Padding.w + extent(rows, m_CellSize.y, m_Spacing.y)};
}

// Counts first because a fixed row count derives its columns from the number of children. Each
// child gets the full cell size, whatever its own size was.
void GridLayoutGroup::Arrange(Transform& node, glm::vec2 size) {
    int count = 0;
    ForEachLaidOutChild(node, [&](GameObject&, RectTransform&) { ++count; });
    const float innerWidth = size.x - m_Padding.x - m_Padding.y;
    const int columns = Columns(count, innerWidth);
    int index = 0;
    ForEachLaidOutChild(node, [&](GameObject&, RectTransform& rt) {
        // Fills a row before starting the next: with 3 columns, index 5 lands in column 2, row 1.
        const int column = index % columns, row = index / columns;
        const glm::vec2 at(m_Padding.x + static_cast<float>(column) * (m_CellSize.x + m_Spacing.x),
                           m_Padding.z + static_cast<float>(row) * (m_CellSize.y + m_Spacing.y));
        Place(rt, at, m_CellSize);
        ++index;
    });
}

void ContentSizeFitter::Fit(RectTransform& rect, glm::vec2 parentSize) {
    if (m_HorizontalFit == FitMode::Unconstrained && m_VerticalFit == FitMode::Unconstrained)
        return;
    // Actual size is the anchored span plus the size delta, so the span is subtracted from the
    // preferred size below. In a parent 400 wide, anchors 0.25 and 0.75 span 200, and a preferred
    // 260 gives a delta of 60.
    const glm::vec2 span = parentSize * (rect.anchorMax() - rect.anchorMin());
    const glm::vec2 preferred = LayoutGroup::PreferredSizeOf(rect.gameObject(), span + rect.sizeDelta());
    glm::vec2 delta = rect.sizeDelta();
    if (m_HorizontalFit == FitMode::PreferredSize)
        delta.x = preferred.x - span.x;
    if (m_VerticalFit == FitMode::PreferredSize)
        delta.y = preferred.y - span.y;
    rect.SetSizeDelta(delta);
}

} // namespace engine
