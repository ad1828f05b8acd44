/*
 * Lays out the tree under each canvas, turns it into one mesh and answers pointer hits from the
 * same result. Walk goes down the tree parents first and appends one element per active node, with
 * its rectangle, scale, opacity, clip and graphic already combined with those of its ancestors.
 * BuildMesh reads that list forwards and Raycast backwards, so what is written last is hit first.
 * Work is done on demand: mesh() calls UpdateLayout, which returns early while the recorded
 * stamps, scales and tree still match. Find, LocalRectOf and Raycast read the last layout and do
 * not refresh it.
 */
#include "engine/ui/Canvas.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Shared by all canvases; a change is noticed by comparing it with the size recorded at the last
// layout.
glm::vec2 g_screenSize{1080.0f, 1920.0f};
// The enabled canvases in the order they were enabled. The pointers do not own; OnDisable takes
// them out.
std::vector<Canvas*> g_canvases;

template <class T> T* Enabled(const GameObject& object) {
    T* c = object.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}
// For components cached by PartsOf: the cache holds only the pointer, so the enabled flag is read
// at each use.
template <class T> T* IfEnabled(T* c) {
    return c && c->enabled() ? c : nullptr;
}
} // namespace

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("m_RenderMode", &Canvas::m_RenderMode)
        .Field("m_SortingOrder", &Canvas::m_SortingOrder)
        .Field("m_FaceCamera", &Canvas::m_FaceCamera);
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Field("m_UiScaleMode", &CanvasScaler::m_UiScaleMode)
        .Field("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution)
        .Field("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight)
        .Field("m_ScaleFactor", &CanvasScaler::m_ScaleFactor);
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("m_Alpha", &CanvasGroup::m_Alpha)
        .Field("m_Interactable", &CanvasGroup::m_Interactable)
        .Field("m_BlocksRaycasts", &CanvasGroup::m_BlocksRaycasts)
        .Field("m_IgnoreParentGroups", &CanvasGroup::m_IgnoreParentGroups);
}

void NoteUIChange(const Component& changed) {
    // Every canvas up the chain: an outer canvas lays out the elements of one inside it too.
    for (const Transform* t = &changed.transform(); t; t = t->parent())
        for (Canvas* canvas : g_canvases)
            if (&canvas->transform() == t)
                canvas->m_changed = true;
}

void Canvas::SetScreenSize(glm::vec2 pixels) {
    // At least one pixel each way, so that ComputeScale never takes the logarithm of zero.
    g_screenSize = glm::max(pixels, glm::vec2(1.0f));
}
glm::vec2 Canvas::ScreenSize() {
    return g_screenSize;
}
const std::vector<Canvas*>& Canvas::All() {
    return g_canvases;
}

void Canvas::OnEnable() {
    g_canvases.push_back(this);
    // Changes are noted only on listed canvases, so whatever happened while this one was off is
    // covered by a full layout.
    m_laidOut = false;
}
void Canvas::OnDisable() {
    std::erase(g_canvases, this);
}

float CanvasScaler::ComputeScale(glm::vec2 screen) const {
    // Without a positive reference size the ratios below have no meaning, so the fixed factor is
    // used, or 1 if that is not positive either.
    if (m_UiScaleMode == ScaleMode::ConstantPixelSize || m_ReferenceResolution.x <= 0.0f ||
        m_ReferenceResolution.y <= 0.0f)
        return m_ScaleFactor > 0.0f ? m_ScaleFactor : 1.0f;
    // Blending logarithms makes doubling and halving cancel out. With a 1080x1920 reference, a
    // 2160x1920 screen gives 1 and 0: match 0 scales by 2, match 1 by 1, and 0.5 by about 1.41.
    const float logWidth = std::log2(screen.x / m_ReferenceResolution.x);
    const float logHeight = std::log2(screen.y / m_ReferenceResolution.y);
    const float match = std::clamp(m_MatchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float Canvas::scaleFactor() const {
    if (m_RenderMode == RenderMode::WorldSpace)
        return 1.0f;
    const CanvasScaler* scaler = Enabled<CanvasScaler>(gameObject());
    return scaler ? scaler->ComputeScale(g_screenSize) : 1.0f;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const CanvasGroup* group = Enabled<CanvasGroup>(t->gameObject());
        if (!group)
            continue;
        // A group's own flag is tested before it may cut off its parents, so a non-interactable
        // group blocks even when it ignores those above. Disabled groups are passed over.
        if (!group->m_Interactable)
            return false;
        if (group->m_IgnoreParentGroups)
            return true;
    }
    return true;
}

const Canvas::NodeParts& Canvas::PartsOf(Transform& node) {
    const uint64_t stamp = scene().componentStamp();
    NodeParts& parts = m_parts[&node];
    // Any move of the scene's stamp makes every entry stale; each is looked up again when its node
    // is next visited.
    if (parts.stamp != stamp) {
        const GameObject& object = node.gameObject();
        parts = {stamp,
                 object.GetComponent<RectTransform>(),
                 object.GetComponent<ContentSizeFitter>(),
                 object.GetComponent<CanvasGroup>(),
                 object.GetComponent<Mask>(),
                 object.GetComponent<Graphic>(),
                 object.GetComponent<LayoutGroup>()};
    }
    return parts;
}

void Canvas::UpdateLayout() {
    if (LaidOutAsItIs())
        return;
    Layout();
    // After the layout: what it set itself (fitted sizes, arranged children) is part of it.
    m_changed = false;
    // These are read after Layout for the same reason: counts taken before it would include its
    // own writes and force a new layout on every call.
    m_laidOutChanges = UIChanges();
    m_laidOutScreen = g_screenSize;
    m_laidOutTransforms = scene().transformStamp();
    m_laidOut = true;
    // The mesh is only marked stale here; mesh() rebuilds it when somebody asks.
    m_meshBuilt = false;
    ++m_layoutCount;
}

const UIMesh& Canvas::mesh() {
    UpdateLayout();
    if (!m_meshBuilt) {
        m_mesh.Clear();
        BuildMesh(m_mesh);
        m_meshBuilt = true;
    }
    return m_mesh;
}

bool Canvas::LaidOutAsItIs() const {
    if (!m_laidOut || m_changed || m_laidOutChanges != UIChanges() || m_laidOutScreen != g_screenSize)
        return false;
    // Scales are the one input no UI component hears of; they are compared only when some transform
    // of the scene changed since. The first element is the canvas itself.
    if (scene().transformStamp() != m_laidOutTransforms)
        for (size_t i = 1; i < m_elements.size(); ++i)
            if (m_elements[i].nodeScale != glm::vec2(m_elements[i].node->localScale()))
                return false;
    // The tree itself is compared only if the last layout met a node without a RectTransform. The
    // final size test catches nodes gone from the end: five elements but only four visited is a
    // mismatch.
    size_t next = 1;
    return !m_plainNodes || (TreeAsLaidOut(transform(), next) && next == m_elements.size());
}

// Must visit and skip nodes exactly as Walk does, since it matches them one by one against the
// elements in the order Walk appended them. `next` is shared by the whole recursion.
bool Canvas::TreeAsLaidOut(const Transform& node, size_t& next) const {
    for (const Transform* child : node.children()) {
        const GameObject& object = child->gameObject();
        if (!object.IsAlive() || !object.activeInHierarchy())
            continue;
        if (next >= m_elements.size() || m_elements[next].node != child)
            return false;
        ++next;
        if (!TreeAsLaidOut(*child, next))
            return false;
    }
    return true;
}

void Canvas::Layout() {
    // Nodes that left the canvas keep their entry until the map has grown well past the largest
    // tree laid out, so elements that come and go in bursts (flying icons) find theirs again.
    m_mostElements = std::max(m_mostElements, m_elements.size());
    // With a largest tree of 50 elements the map is emptied once it exceeds 116 entries; the 16
    // spares small canvases from constant clearing.
    if (m_parts.size() > 2 * m_mostElements + 16)
        m_parts.clear();
    m_elements.clear();
    m_plainNodes = false;
    RectTransform* rt = gameObject().GetComponent<RectTransform>();
    Element root;
    root.node = &transform();
    root.rect = rt;
    Rect local;
    if (m_RenderMode == RenderMode::ScreenSpaceOverlay) {
        // The canvas covers the screen; its own space starts at the bottom-left corner.
        const glm::vec2 size = g_screenSize / scaleFactor();
        // The canvas's own rectangle is overwritten to match: a 1080x1920 screen at scale 2
        // becomes 540x960 units.
        if (rt) {
            rt->SetSizeDelta(size);
            rt->SetPivot({0.0f, 0.0f});
        }
        local = {glm::vec2(0.0f), size};
    } else {
        // The origin is at the pivot: 200x100 with a centred pivot spans (-100, -50) to (100, 50).
        // Without a RectTransform the rectangle is empty.
        const glm::vec2 size = rt ? rt->sizeDelta() : glm::vec2(0.0f);
        const glm::vec2 pivot = rt ? rt->pivot() : glm::vec2(0.5f);
        local = {-size * pivot, size * (glm::vec2(1.0f) - pivot)};
    }
    root.local = local;
    root.canvasRect = local;
    // The group's values are taken as they are; groups above the canvas are not read here.
    if (const CanvasGroup* group = Enabled<CanvasGroup>(gameObject())) {
        root.alpha = group->alpha();
        root.blocksRaycasts = group->blocksRaycasts();
        root.interactable = group->interactable();
    }
    root.graphic = Enabled<Graphic>(gameObject());
    m_elements.push_back(root);
    // Arranging comes before the walk, which then reads the places the children were given.
    if (LayoutGroup* layout = Enabled<LayoutGroup>(gameObject()))
        layout->Arrange(transform(), local.size());
    // Children get a local copy, never a reference into m_elements, which may move its storage as
    // Walk appends.
    const Element parent = root;
    for (Transform* child : transform().children())
        Walk(*child, parent, local);
}

void Canvas::Walk(Transform& node, const Element& parent, const Rect& parentRect) {
    GameObject& object = node.gameObject();
    // Returning here leaves out the whole subtree.
    if (!object.IsAlive() || !object.activeInHierarchy())
        return;
    const NodeParts& parts = PartsOf(node);
    Element e;
    e.node = &node;
    e.rect = parts.rect;
    m_plainNodes = m_plainNodes || !parts.rect;
    e.alpha = parent.alpha;
    e.blocksRaycasts = parent.blocksRaycasts;
    e.interactable = parent.interactable;
    e.clip = parent.clip;
    Rect local = parentRect; // an object without a rectangle fills its parent's
    glm::vec2 pivotInParent = glm::vec2(0.0f);
    if (RectTransform* rt = e.rect) {
        // Fitting comes first because the size delta it may set is read just below.
        if (ContentSizeFitter* fitter = IfEnabled(parts.fitter))
            fitter->Fit(*rt, parentRect.size());
        // In one axis, a parent from 0 to 400 with anchors 0.25 and 0.75, size delta -20, pivot
        // 0.5 and position 10 gives anchors at 100 and 300, size 180 and the pivot at 210. The
        // local span is -90 to 90.
        const glm::vec2 span = parentRect.size();
        const glm::vec2 anchorMin = parentRect.min + span * rt->anchorMin();
        const glm::vec2 anchorMax = parentRect.min + span * rt->anchorMax();
        const glm::vec2 size = anchorMax - anchorMin + rt->sizeDelta();
        pivotInParent = anchorMin + (anchorMax - anchorMin) * rt->pivot() + rt->anchoredPosition();
        local = {-size * rt->pivot(), size * (glm::vec2(1.0f) - rt->pivot())};
    } else {
        local = {parentRect.min, parentRect.max};
    }
    const glm::vec2 scale(node.localScale());
    e.nodeScale = scale;
    e.affine.scale = parent.affine.scale * scale;
    e.affine.offset = parent.affine.Apply(pivotInParent);
    // A negative scale swaps the corners, so they are sorted again for the clip and hit tests.
    const glm::vec2 a = e.affine.Apply(local.min), b = e.affine.Apply(local.max);
    const Rect canvasRect{glm::min(a, b), glm::max(a, b)};
    e.local = local;
    e.canvasRect = canvasRect;
    // A group that ignores its parents replaces the inherited values; otherwise alphas multiply
    // (0.5 in 0.5 gives 0.25) and one false flag is enough to turn a flag off below.
    if (const CanvasGroup* group = IfEnabled(parts.group)) {
        if (group->ignoreParentGroups()) {
            e.alpha = group->alpha();
            e.blocksRaycasts = group->blocksRaycasts();
            e.interactable = group->interactable();
        } else {
            e.alpha *= group->alpha();
            e.blocksRaycasts = e.blocksRaycasts && group->blocksRaycasts();
            e.interactable = e.interactable && group->interactable();
        }
    }
    // The clip holds min x, min y, max x, max y in canvas space and shrinks to the overlap of all
    // masks above, this node's included. Masks that do not overlap leave min above max, which no
    // point passes in Raycast.
    if (IfEnabled(parts.mask))
        e.clip = {std::max(e.clip.x, canvasRect.min.x), std::max(e.clip.y, canvasRect.min.y),
                  std::min(e.clip.z, canvasRect.max.x), std::min(e.clip.w, canvasRect.max.y)};
    e.graphic = IfEnabled(parts.graphic);
    m_elements.push_back(e);
    if (LayoutGroup* layout = IfEnabled(parts.layout))
        layout->Arrange(node, local.size());
    for (Transform* child : node.children())
        Walk(*child, e, local);
}

void Canvas::BuildMesh(UIMesh& mesh) const {
    for (const Element& e : m_elements) {
        Graphic* g = e.graphic;
        // Full transparency only skips drawing; Raycast does not look at alpha, so such a graphic
        // can still be hit.
        if (!g || e.alpha <= 0.0f)
            continue;
        UIMeshWriter writer(mesh, e.affine, g->color() * g->tint(), e.alpha, e.clip, g->page(), g->font());
        g->PopulateMesh(e.local, writer);
    }
}

// The pointer goes into m_elements and is stale after the next layout. An object that was inactive
// at the last one is not found.
const Canvas::Element* Canvas::Find(const GameObject& object) const {
    for (const Element& e : m_elements)
        if (&e.node->gameObject() == &object)
            return &e;
    return nullptr;
}

Rect Canvas::LocalRectOf(const GameObject& object) {
    const Canvas* canvas = object.GetComponentInParent<Canvas>(true);
    const Element* e = canvas ? canvas->Find(object) : nullptr;
    return e ? e->local : Rect{};
}

GameObject* Canvas::Raycast(glm::vec2 p) const {
    // Later elements are drawn over earlier ones, so the first match from the end is the topmost.
    // The point is in canvas units, like the rectangles. The interactable flag is not tested: a
    // disabled control still catches the pointer.
    for (size_t i = m_elements.size(); i-- > 0;) {
        const Element& e = m_elements[i];
        if (!e.graphic || !e.graphic->raycastTarget() || !e.blocksRaycasts || !e.rect)
            continue;
        if (p.x < e.clip.x || p.y < e.clip.y || p.x > e.clip.z || p.y > e.clip.w)
            continue;
        if (e.canvasRect.Contains(p))
            return &e.node->gameObject();
    }
    return nullptr;
}

} // namespace engine
