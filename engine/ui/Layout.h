#pragma once
// Automatic layout of UI children, applied by the canvas during its layout pass, before the
// children's rectangles are computed.
//   HorizontalLayoutGroup / VerticalLayoutGroup  children in a row or column with padding and
//       spacing; with childControl the group sets the child's size along that axis (its preferred
//       size, stretched to share the free space when childForceExpand is set); otherwise the
//       child keeps its size. The run is placed by childAlignment.
//   GridLayoutGroup  children in cells of cellSize, row by row from the top-left, with a flexible
//       or fixed column or row count.
//   ContentSizeFitter  sizes its own element to its preferred size (a text's extent, a layout
//       group's content) on the axes set to PreferredSize.
// Inactive children and children without a RectTransform take no place.

#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIChanges.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class LayoutGroup : public Component {
public:
    // Places the children of node inside a rectangle of this size.
    virtual void Arrange(Transform& node, glm::vec2 size) = 0;
    virtual glm::vec2 PreferredSize(Transform& node) = 0;

    // left, right, top, bottom
    const glm::vec4& padding() const { return m_Padding; }
    void SetPadding(glm::vec4 padding) { SetUIField(*this, m_Padding, padding); }
    TextAnchor childAlignment() const { return m_ChildAlignment; }
    void SetChildAlignment(TextAnchor alignment) { SetUIField(*this, m_ChildAlignment, alignment); }

    // The preferred size of any element: a layout group's content, a graphic's own (a text wraps
    // at the current width), else its current size.
    static glm::vec2 PreferredSizeOf(GameObject& object, glm::vec2 currentSize);

    void OnEnable() override { NoteUIChange(*this); }
    void OnDisable() override { NoteUIChange(*this); }

    static void Reflect(TypeBuilder<LayoutGroup>& t);

protected:
    // Puts a child's rectangle at (x, y) from the parent's top-left corner, y downward.
    static void Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size);

    glm::vec4 m_Padding{0.0f};
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return m_Spacing; }
    void SetSpacing(float spacing) { SetUIField(*this, m_Spacing, spacing); }
    void SetChildControl(bool width, bool height) {
        SetUIField(*this, m_ChildControlWidth, width);
        SetUIField(*this, m_ChildControlHeight, height);
    }
    void SetChildForceExpand(bool width, bool height) {
        SetUIField(*this, m_ChildForceExpandWidth, width);
        SetUIField(*this, m_ChildForceExpandHeight, height);
    }

    void Arrange(Transform& node, glm::vec2 size) override;
    glm::vec2 PreferredSize(Transform& node) override;

    static void Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t);

protected:
    explicit HorizontalOrVerticalLayoutGroup(int axis) : m_axis(axis) {}

private:
    int m_axis; // 0 a row, 1 a column
    float m_Spacing = 0.0f;
    bool m_ChildControlWidth = false;
    bool m_ChildControlHeight = false;
    bool m_ChildForceExpandWidth = false;
    bool m_ChildForceExpandHeight = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };

    void SetCellSize(glm::vec2 size) { SetUIField(*this, m_CellSize, size); }
    void SetSpacing(glm::vec2 spacing) { SetUIField(*this, m_Spacing, spacing); }
    void SetConstraint(Constraint constraint, int count) {
        SetUIField(*this, m_Constraint, constraint);
        SetUIField(*this, m_ConstraintCount, count);
    }

    void Arrange(Transform& node, glm::vec2 size) override;
    glm::vec2 PreferredSize(Transform& node) override;

    static void Reflect(TypeBuilder<GridLayoutGroup>& t);

private:
    int Columns(int children, float innerWidth) const;

    glm::vec2 m_CellSize{100.0f};
    glm::vec2 m_Spacing{0.0f};
    Constraint m_Constraint = Constraint::Flexible;
    int m_ConstraintCount = 2;
};

class ContentSizeFitter : public Component {
public:
    enum class FitMode : uint8_t { Unconstrained, PreferredSize };

    void SetFit(FitMode horizontal, FitMode vertical) {
        SetUIField(*this, m_HorizontalFit, horizontal);
        SetUIField(*this, m_VerticalFit, vertical);
    }
    // Sets the element's size delta so that its size is the preferred size on the fitted axes.
    void Fit(RectTransform& rect, glm::vec2 parentSize);

    void OnEnable() override { NoteUIChange(*this); }
    void OnDisable() override { NoteUIChange(*this); }

    static void Reflect(TypeBuilder<ContentSizeFitter>& t);

private:
    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
};

template <> struct EnumNames<GridLayoutGroup::Constraint> {
    static constexpr std::pair<GridLayoutGroup::Constraint, std::string_view> values[] = {
        {GridLayoutGroup::Constraint::Flexible, "Flexible"},
        {GridLayoutGroup::Constraint::FixedColumnCount, "FixedColumnCount"},
        {GridLayoutGroup::Constraint::FixedRowCount, "FixedRowCount"}};
};
template <> struct EnumNames<ContentSizeFitter::FitMode> {
    static constexpr std::pair<ContentSizeFitter::FitMode, std::string_view> values[] = {
        {ContentSizeFitter::FitMode::Unconstrained, "Unconstrained"},
        {ContentSizeFitter::FitMode::PreferredSize, "PreferredSize"}};
};

} // namespace engine
