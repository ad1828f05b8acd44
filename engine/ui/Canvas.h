#pragma once
// A canvas: the root of a tree of UI elements (objects with a RectTransform) that it lays out,
// draws and hit-tests, in hierarchy order (a later sibling draws over an earlier one).
//   ScreenSpaceOverlay  covers the screen; one canvas unit is scaleFactor() screen pixels
//   WorldSpace          a rectangle in the scene (bars over rooms and customers); its units are
//                       the local units of its Transform
// The renderer draws overlay canvases over the finished frame, by sorting order (higher on top), and
// world-space canvases inside each camera's view with the depth test (engine/render).
// CanvasScaler sets the scale factor of an overlay canvas; CanvasGroup fades a subtree and can
// make it non-interactable or let the pointer through; Mask clips a subtree to its rectangle.
//
// UpdateLayout computes every element's rectangle (layout groups and size fitters first) into
// the canvas's element list; mesh() turns it into vertices. Both happen only when something the
// canvas shows changed since its last layout: a value of a UI component under it, a UI component
// under it enabled or disabled (so also added, destroyed, its object activated or deactivated), a
// RectTransform under it given a new parent or a new order of children (UIChanges.h), a font's
// atlas, an element's scale, or the screen size. A still canvas costs a scale comparison per
// element (none when no transform of the scene changed), and its layout is shared by the event
// system and the renderer. Both reuse their buffers.

#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIMesh.h"

#include <glm/vec2.hpp>
#include <unordered_map>
#include <vector>

namespace engine {

class CanvasGroup;
class ContentSizeFitter;
class GameObject;
class Graphic;
class LayoutGroup;
class Mask;

class Canvas : public Component {
public:
    enum class RenderMode : uint8_t { ScreenSpaceOverlay, WorldSpace };

    struct Element {
        Transform* node = nullptr;
        RectTransform* rect = nullptr;
        Graphic* graphic = nullptr; // enabled graphic of the element, if any
        UIAffine affine;            // own space to canvas units
        Rect local;                 // the rectangle in its own space, (0, 0) at the pivot
        Rect canvasRect;            // the rectangle in canvas units
        glm::vec2 nodeScale{1.0f};  // the node's local scale the layout used
        glm::vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
        float alpha = 1.0f;
        bool blocksRaycasts = true;
        bool interactable = true;
    };

    RenderMode renderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode mode) { SetUIField(*this, m_RenderMode, mode); }
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    // World space: the renderer turns the canvas to the main camera's rotation before each frame
    // is drawn, so bars over rooms read straight on from wherever the camera looks.
    bool faceCamera() const { return m_FaceCamera; }
    void SetFaceCamera(bool face) { m_FaceCamera = face; }
    // Screen pixels per canvas unit (1 for world-space canvases).
    float scaleFactor() const;

    // The size of the screen in pixels that overlay canvases cover; the host sets it.
    static void SetScreenSize(glm::vec2 pixels);
    static glm::vec2 ScreenSize();
    // Every enabled canvas, in the order they were enabled.
    static const std::vector<Canvas*>& All();

    // Lays the canvas out again if anything it shows changed since its last layout.
    void UpdateLayout();
    // The canvas's triangles as of its current layout (laid out and built when anything changed).
    const UIMesh& mesh();
    // Writes the triangles of the last layout into a mesh of the caller's.
    void BuildMesh(UIMesh& mesh) const;
    // How many times the canvas was laid out, for tests and measurements.
    uint64_t layoutCount() const { return m_layoutCount; }
    const std::vector<Element>& elements() const { return m_elements; }
    // The element found by the last layout for an object, or null.
    const Element* Find(const GameObject& object) const;
    // An element's own rectangle as of the last layout of its canvas; empty before one.
    static Rect LocalRectOf(const GameObject& object);

    // Overlay: screen pixels to canvas units.
    glm::vec2 ScreenToCanvas(glm::vec2 screen) const { return screen / scaleFactor(); }
    // The topmost raycast-target graphic at a point (canvas units) whose rectangle and masks contain
    // it and whose canvas groups block the pointer.
    GameObject* Raycast(glm::vec2 canvasPoint) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformChildrenChanged() override { NoteUIChange(*this); }

    static void Reflect(TypeBuilder<Canvas>& t);

private:
    friend void NoteUIChange(const Component& changed);

    // The UI components of one node, found once: looking them up is a cast per component,
    // and the layout runs every frame. Re-found when the scene's components change.
    struct NodeParts {
        uint64_t stamp = 0;
        RectTransform* rect = nullptr;
        ContentSizeFitter* fitter = nullptr;
        CanvasGroup* group = nullptr;
        Mask* mask = nullptr;
        Graphic* graphic = nullptr;
        LayoutGroup* layout = nullptr;
    };
    const NodeParts& PartsOf(Transform& node);
    bool LaidOutAsItIs() const;
    // Whether node's live children, and theirs, are the elements from `next` on, as laid out: for
    // a tree with nodes that have no RectTransform to tell of their changes.
    bool TreeAsLaidOut(const Transform& node, size_t& next) const;
    void Layout();
    void Walk(Transform& node, const Element& parent, const Rect& parentRect);

    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    int m_SortingOrder = 0;
    bool m_FaceCamera = false;
    std::vector<Element> m_elements;
    size_t m_mostElements = 0;
    std::unordered_map<const Transform*, NodeParts> m_parts;
    UIMesh m_mesh;
    // What the last layout saw; m_laidOut is false until there was one.
    uint64_t m_laidOutChanges = 0;
    glm::vec2 m_laidOutScreen{0.0f};
    uint64_t m_laidOutTransforms = 0;
    uint64_t m_layoutCount = 0;
    bool m_laidOut = false;
    bool m_changed = false;    // something under the canvas changed since the last layout
    bool m_plainNodes = false; // the last layout met nodes without a RectTransform
    bool m_meshBuilt = false;
};

class CanvasScaler : public Component {
public:
    enum class ScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode() const { return m_UiScaleMode; }
    void SetUiScaleMode(ScaleMode mode) { SetUIField(*this, m_UiScaleMode, mode); }
    const glm::vec2& referenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(glm::vec2 resolution) {
        SetUIField(*this, m_ReferenceResolution, resolution);
    }
    // 0 matches the width, 1 the height, between blends them (in log space).
    float matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match) { SetUIField(*this, m_MatchWidthOrHeight, match); }
    float scaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float factor) { SetUIField(*this, m_ScaleFactor, factor); }

    // Screen pixels per canvas unit for a screen of this size.
    float ComputeScale(glm::vec2 screen) const;

    void OnEnable() override { NoteUIChange(*this); }
    void OnDisable() override { NoteUIChange(*this); }

    static void Reflect(TypeBuilder<CanvasScaler>& t);

private:
    ScaleMode m_UiScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 m_ReferenceResolution{1080.0f, 1920.0f};
    float m_MatchWidthOrHeight = 0.0f;
    float m_ScaleFactor = 1.0f;
};

class CanvasGroup : public Component {
public:
    float alpha() const { return m_Alpha; }
    void SetAlpha(float alpha) { SetUIField(*this, m_Alpha, alpha); }
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { SetUIField(*this, m_Interactable, interactable); }
    bool blocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { SetUIField(*this, m_BlocksRaycasts, blocks); }
    bool ignoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { SetUIField(*this, m_IgnoreParentGroups, ignore); }

    // Whether the groups above an object (and on it) let it be used.
    static bool AllowsInteraction(const GameObject& object);

    void OnEnable() override { NoteUIChange(*this); }
    void OnDisable() override { NoteUIChange(*this); }

    static void Reflect(TypeBuilder<CanvasGroup>& t);

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// Clips the drawing and the hit testing of its descendants to its own rectangle.
class Mask : public Component {
public:
    void OnEnable() override { NoteUIChange(*this); }
    void OnDisable() override { NoteUIChange(*this); }
};

template <> struct EnumNames<Canvas::RenderMode> {
    static constexpr std::pair<Canvas::RenderMode, std::string_view> values[] = {
        {Canvas::RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
        {Canvas::RenderMode::WorldSpace, "WorldSpace"}};
};
template <> struct EnumNames<CanvasScaler::ScaleMode> {
    static constexpr std::pair<CanvasScaler::ScaleMode, std::string_view> values[] = {
        {CanvasScaler::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};

} // namespace engine
