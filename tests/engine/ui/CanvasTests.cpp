/*
 * Runs the UI the way a game does, through whole frames. The fixture builds a scene with an event
 * system and a scaled canvas, tests hang elements on it, and each frame's pointer events are
 * applied to the global input before the scene is stepped. Results are read from what the elements
 * received, from click counts and tints, or from the canvas's rectangles, mesh and layout count.
 * Tests of layout and meshing alone call UpdateLayout directly and need no frame. The screen size
 * is static state shared by the tests, so the fixture sets it before and after each one.
 */
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using engine::InputEvent;
using engine::InputEventKind;

// Records the pointer events an element receives, in order.
class Probe final : public engine::Component,
                    public engine::IPointerEnterHandler,
                    public engine::IPointerExitHandler,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerClickHandler,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
public:
    void OnPointerEnter(const engine::PointerEventData&) override { log += "enter "; }
    void OnPointerExit(const engine::PointerEventData&) override { log += "exit "; }
    void OnPointerDown(const engine::PointerEventData&) override { log += "down "; }
    void OnPointerUp(const engine::PointerEventData&) override { log += "up "; }
    void OnPointerClick(const engine::PointerEventData&) override { log += "click "; }
    void OnBeginDrag(const engine::PointerEventData&) override { log += "begin "; }
    // Logs the whole-number part of the horizontal movement since the last event, so a test sees
    // the step and not the distance from the press.
    void OnDrag(const engine::PointerEventData& d) override {
        log += "drag(" + std::to_string(int(d.delta.x)) + ") ";
    }
    void OnEndDrag(const engine::PointerEventData&) override { log += "end "; }
    // Each entry ends with a space, so the expected strings do too.
    std::string log;
};

// Fails on every press.
class FaultyPress final : public engine::Component, public engine::IPointerDownHandler {
public:
    void OnPointerDown(const engine::PointerEventData&) override { throw std::runtime_error("press broke"); }
};

class CanvasTest : public ::testing::Test {
protected:
    // The screen starts at the reference resolution, which makes the scale factor 1: until a test
    // changes it, pointer positions and canvas units are the same numbers, with (540, 960) at the
    // centre and y growing upwards.
    void SetUp() override {
        scene.MakeCurrent();
        events = &scene.CreateGameObject("events").AddComponent<engine::EventSystem>();
        engine::GameObject& root = scene.CreateGameObject("canvas");
        root.AddComponent<engine::RectTransform>();
        canvas = &root.AddComponent<engine::Canvas>();
        scaler = &root.AddComponent<engine::CanvasScaler>();
        scaler->SetReferenceResolution({1080, 1920});
        engine::Canvas::SetScreenSize({1080, 1920});
    }
    // The screen size is static and would otherwise carry over from a test that changed it.
    void TearDown() override { engine::Canvas::SetScreenSize({1080, 1920}); }

    // Both anchors are set to the same point, so the size delta is the element's full size and the
    // position is its offset from that point in the parent.
    engine::RectTransform& Element(std::string_view name, engine::Transform& parent, glm::vec2 anchor,
                                   glm::vec2 size, glm::vec2 position = {0, 0}) {
        engine::GameObject& object = scene.CreateGameObject(name, &parent);
        auto& rt = object.AddComponent<engine::RectTransform>();
        rt.SetAnchorMin(anchor);
        rt.SetAnchorMax(anchor);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        return rt;
    }
    template <class T = engine::Image> T& Graphic(engine::RectTransform& rt) {
        return rt.gameObject().AddComponent<T>();
    }

    // The events go in after BeginFrame and before the step, so that the event system meets them
    // as input of this very frame. The parameter has a trailing underscore because the fixture has
    // a member named events.
    void Frame(std::initializer_list<InputEvent> events_) {
        engine::Input().BeginFrame();
        for (const InputEvent& e : events_)
            engine::Input().Apply(e);
        scene.Step(1.0f / 60.0f);
    }
    // Press and release go into separate frames, so a handler or a tint that depends on the
    // pressed state gets a frame of its own.
    void Tap(glm::vec2 p) {
        Frame({InputEvent::Pointer(InputEventKind::PointerDown, 0, p)});
        Frame({InputEvent::Pointer(InputEventKind::PointerUp, 0, p)});
    }

    // Declared before the scene and so destroyed after it: the components can still reach the
    // input while the scene is torn down.
    engine::ScopedInput input;
    engine::Scene scene;
    // The three pointers refer to components owned by the scene and are set in SetUp.
    engine::EventSystem* events = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasScaler* scaler = nullptr;
};

TEST_F(CanvasTest, ButtonHitsMatchThroughTheScalerAtTwoScreenSizes) {
    // A 200 x 100 button 300 units above the centre of a 1080 x 1920 reference canvas.
    engine::RectTransform& rt = Element("button", canvas->transform(), {0.5f, 0.5f}, {200, 100}, {0, 300});
    Graphic(rt);
    auto& button = rt.gameObject().AddComponent<engine::Button>();
    int clicks = 0;
    button.onClick.AddListener(engine::Delegate<void()>::Lambda(this, [&clicks] { ++clicks; }));
    // At 1080 x 1920 the button covers x 440 to 640 and y 1210 to 1310, so (639, 1309) is just
    // inside its corner and x 642 just outside. At half the size the edges halve to 220 to 320 and
    // 605 to 655, and the old corner point now misses. At double the size the centre is (1080,
    // 2520).
    struct Case {
        glm::vec2 screen;
        glm::vec2 tap;
        bool hit;
    } cases[] = {
        {{1080, 1920}, {540, 1260}, true},  {{1080, 1920}, {639, 1309}, true},
        {{1080, 1920}, {642, 1260}, false}, {{1080, 1920}, {540, 1200}, false},
        {{540, 960}, {270, 630}, true},     {{540, 960}, {319, 654}, true},
        {{540, 960}, {322, 630}, false},    {{540, 960}, {639, 1309}, false},
        {{2160, 3840}, {1080, 2520}, true},
    };
    for (const Case& c : cases) {
        engine::Canvas::SetScreenSize(c.screen);
        // The clicks add up over the cases, so each one is judged by its own difference.
        const int before = clicks;
        Tap(c.tap);
        EXPECT_EQ(clicks - before, c.hit ? 1 : 0)
            << c.screen.x << "x" << c.screen.y << " at " << c.tap.x << "," << c.tap.y;
        EXPECT_EQ(events->IsPointerOverGameObject(0), c.hit);
        EXPECT_EQ(events->IsAnyPressedPointerOverUI(engine::Input()), c.hit) << "released this frame";
    }
    // The last case left the screen at 2160 x 3840, twice the reference.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
}

// The width ratio is 1 and the height ratio 960 / 1920 = 0.5. Matching height alone gives 0.5.
// Half way between the two, the ratios are blended by their logarithms, giving sqrt(1 * 0.5),
// about 0.707, and not the plain average of 0.75.
TEST_F(CanvasTest, MatchingHeightScalesByTheHeightRatio) {
    scaler->SetMatchWidthOrHeight(1.0f);
    engine::Canvas::SetScreenSize({1080, 960});
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    scaler->SetMatchWidthOrHeight(0.5f);
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(0.5f), 1e-6f);
}

TEST_F(CanvasTest, CanvasGroupsAndMasksDecideWhatThePointerHits) {
    engine::RectTransform& below = Element("below", canvas->transform(), {0.5f, 0.5f}, {400, 400});
    Graphic(below);
    auto& belowProbe = below.gameObject().AddComponent<Probe>();
    engine::RectTransform& panel = Element("panel", canvas->transform(), {0.5f, 0.5f}, {100, 100});
    engine::RectTransform& above = Element("above", panel.transform(), {0.5f, 0.5f}, {300, 300});
    Graphic(above);
    auto& aboveProbe = above.gameObject().AddComponent<Probe>();
    auto& group = panel.gameObject().AddComponent<engine::CanvasGroup>();
    // The panel spans x 490 to 590, its child 390 to 690 and the element below 340 to 740. So 660
    // lies outside the panel but still on both the child and the element below, which is what
    // tells clipping apart from a plain miss.
    const glm::vec2 centre(540, 960), insidePanel(580, 960), outsidePanel(660, 960);

    Tap(centre);
    EXPECT_EQ(aboveProbe.log, "enter down up click ");
    group.SetBlocksRaycasts(false);
    Tap(centre);
    EXPECT_EQ(belowProbe.log, "enter down up click ")
        << "a group that does not block lets the pointer through";
    // No frame runs between this and the next tap, so the pointer still counts as over the lower
    // element; that is why its log then has no new enter.
    group.SetBlocksRaycasts(true);
    panel.gameObject().AddComponent<engine::Mask>();
    aboveProbe.log.clear();
    belowProbe.log.clear();
    Tap(outsidePanel);
    EXPECT_EQ(aboveProbe.log, "") << "masked out";
    EXPECT_EQ(belowProbe.log, "down up click ") << "the pointer was over it already";
    // At x 580 the point is within the mask again, so the child is hit and, having lost the
    // pointer earlier, is entered anew.
    Tap(insidePanel);
    EXPECT_EQ(aboveProbe.log, "enter down up click ");
}

// The group sits on the button's own object, and it must act on that button as well as on
// children. Switching it off stops the click and swaps the tint for the half-transparent one.
TEST_F(CanvasTest, NonInteractableGroupsStopButtonsAndTintThem) {
    engine::RectTransform& rt = Element("button", canvas->transform(), {0.5f, 0.5f}, {200, 200});
    auto& image = Graphic(rt);
    auto& button = rt.gameObject().AddComponent<engine::Button>();
    int clicks = 0;
    button.onClick.AddListener(engine::Delegate<void()>::Lambda(this, [&clicks] { ++clicks; }));
    auto& group = rt.gameObject().AddComponent<engine::CanvasGroup>();
    // The press has a frame to itself so that the pressed tint can be read before the release
    // changes it. It has to be in place after that one frame, with no fade.
    Frame({InputEvent::Pointer(InputEventKind::PointerDown, 0, {540, 960})});
    EXPECT_EQ(image.tint(), glm::vec4(0.78f, 0.78f, 0.78f, 1.0f)) << "pressed tint";
    Frame({InputEvent::Pointer(InputEventKind::PointerUp, 0, {540, 960})});
    EXPECT_EQ(clicks, 1);
    group.SetInteractable(false);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image.tint(), glm::vec4(0.78f, 0.78f, 0.78f, 0.5f)) << "disabled tint";
}

// The first move is 5 from the press and gives no drag. The second is 20 away and begins one, yet
// its delta is 15, counted from the last position, 545. The third adds 20. The release is still
// within the element's 240 to 840, and the click comes before the end of the drag.
TEST_F(CanvasTest, DragsBeginPastTheThresholdAndEndOnRelease) {
    engine::RectTransform& rt = Element("list", canvas->transform(), {0.5f, 0.5f}, {600, 600});
    Graphic(rt);
    auto& probe = rt.gameObject().AddComponent<Probe>();
    Frame({InputEvent::Pointer(InputEventKind::PointerDown, 0, {540, 960})});
    Frame({InputEvent::Pointer(InputEventKind::PointerMove, 0, {545, 960})});
    Frame({InputEvent::Pointer(InputEventKind::PointerMove, 0, {560, 960})});
    Frame({InputEvent::Pointer(InputEventKind::PointerMove, 0, {580, 960})});
    Frame({InputEvent::Pointer(InputEventKind::PointerUp, 0, {580, 960})});
    EXPECT_EQ(probe.log, "enter down begin drag(15) drag(20) up click end ")
        << "a drag taken by the pressed object itself still clicks";
}

// A throwing handler is logged with its component; the other handlers of the object and the rest of
// the gesture still run, and the next tap is handled whole.
TEST_F(CanvasTest, AThrowingHandlerIsLoggedAndTheEventsGoOn) {
    engine::RectTransform& rt = Element("button", canvas->transform(), {0.5f, 0.5f}, {200, 100});
    Graphic(rt);
    rt.gameObject().AddComponent<FaultyPress>();
    auto& probe = rt.gameObject().AddComponent<Probe>();
    engine::LogCapture log;
    Tap({540, 960});
    // The entry names the object, the component type and the handler, which is what finds the
    // culprit on an object with several handlers.
    EXPECT_TRUE(log.Contains("'button' FaultyPress.OnPointerDown failed: press broke"));
    EXPECT_EQ(probe.log, "enter down up click ");
    EXPECT_FALSE(log.Contains("EventSystem.OnUpdate")) << "the event system's own update did not fail";
    // The pointer has not left the button, so the second tap adds no enter. The faulty handler is
    // called and logged again, making 2 errors: one failure does not switch it off.
    Tap({540, 960});
    EXPECT_EQ(probe.log, "enter down up click down up click ");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

TEST_F(CanvasTest, LayoutGroupsPlaceChildrenInOrder) {
    engine::RectTransform& row = Element("row", canvas->transform(), {0, 1}, {500, 100});
    // With anchor and pivot both on the top left corner, the row occupies x 0 to 500 and y 1820 to
    // 1920. The column below does the same in the bottom left corner.
    row.SetPivot({0, 1});
    auto& layout = row.gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    layout.SetPadding({10, 10, 5, 5});
    layout.SetSpacing(20);
    std::vector<engine::RectTransform*> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(&Element("cell", row.transform(), {0.5f, 0.5f}, {100, 50}));
    engine::RectTransform& column = Element("column", canvas->transform(), {0, 0}, {300, 1000});
    column.SetPivot({0, 0});
    auto& grid = column.gameObject().AddComponent<engine::GridLayoutGroup>();
    grid.SetCellSize({100, 100});
    grid.SetSpacing({10, 10});
    // These cells are made 1 x 1 so that the expected places can come only from the grid's own
    // cell size.
    for (int i = 0; i < 4; ++i)
        cells.push_back(&Element("gridcell", column.transform(), {0.5f, 0.5f}, {1, 1}));
    canvas->UpdateLayout();
    // In the row, x starts at the padding of 10 and grows by 100 + 20; the bottom edge is 1920 - 5
    // - 50 = 1865. In the column, two cells take 210 and a third would need 320 of the 300
    // available, so the grid wraps after two: the first line lies at 1000 - 100 = 900 and the
    // second, 110 lower, at 790.
    const glm::vec2 expectedMins[] = {{10, 1920 - 55}, {130, 1920 - 55}, {250, 1920 - 55}, {0, 900},
                                      {110, 900},      {0, 790},         {110, 790}};
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(canvas->Find(cells[i]->gameObject())->canvasRect.min, expectedMins[i]) << i;
    // Three cells of 100, two gaps of 20 and 20 of padding make 360; 50 and 10 of padding make 60.
    // The row's real size of 500 x 100 plays no part.
    EXPECT_EQ(layout.PreferredSize(row.transform()), glm::vec2(360, 60));
}

TEST_F(CanvasTest, ContentSizeFitterFollowsTheText) {
    engine::RectTransform& rt = Element("money", canvas->transform(), {0.5f, 0.5f}, {10, 10});
    auto& text = Graphic<engine::RichText>(rt);
    // Without wrapping, the preferred width is that of the whole line; the element starts only 10
    // wide.
    text.SetWrap(false);
    text.SetText("1,234,567");
    rt.gameObject().AddComponent<engine::ContentSizeFitter>().SetFit(
        engine::ContentSizeFitter::FitMode::PreferredSize, engine::ContentSizeFitter::FitMode::Unconstrained);
    canvas->UpdateLayout();
    const float wide = engine::Canvas::LocalRectOf(rt.gameObject()).width();
    // The fitted width has to shrink as well as grow. The last check shows that even the short
    // text sets the width, and not the 10 the element was made with.
    text.SetText("12");
    canvas->UpdateLayout();
    EXPECT_GT(wide, 3.0f * engine::Canvas::LocalRectOf(rt.gameObject()).width());
    EXPECT_GT(engine::Canvas::LocalRectOf(rt.gameObject()).width(), 10.0f);
}

// Sums half the absolute cross product of each triangle's edges, so winding does not matter.
// Overlapping triangles count twice, which makes the sum a true covered area just for meshes
// without overlap.
float Area(const engine::UIMesh& mesh) {
    float area = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec2 a = mesh.vertices[mesh.indices[i]].position,
                        b = mesh.vertices[mesh.indices[i + 1]].position,
                        c = mesh.vertices[mesh.indices[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

TEST_F(CanvasTest, FilledImagesCoverTheirFillAmount) {
    engine::RectTransform& rt = Element("bar", canvas->transform(), {0.5f, 0.5f}, {200, 100});
    auto& image = Graphic(rt);
    image.SetType(engine::Image::Type::Filled);
    // The full image is 200 x 100 = 20000. A quarter turn covers one quadrant, 5000. An eighth
    // from origin 1 starts on the horizontal half axis: the ray at 45 degrees leaves the
    // quadrant's top edge at 50 and cuts off a triangle of 1250, which leaves 3750. A start on the
    // vertical axis would give 1250. The amount of 1.5 is held at 1.
    struct Case {
        engine::Image::FillMethod method;
        int origin;
        float amount;
        float area;
    } cases[] = {
        {engine::Image::FillMethod::Radial360, 0, 0.0f, 0.0f},
        {engine::Image::FillMethod::Radial360, 0, 0.25f, 5000.0f},
        {engine::Image::FillMethod::Radial360, 2, 0.5f, 10000.0f},
        {engine::Image::FillMethod::Radial360, 3, 1.0f, 20000.0f},
        {engine::Image::FillMethod::Radial360, 1, 0.125f, 3750.0f},
        {engine::Image::FillMethod::Horizontal, 0, 0.3f, 6000.0f},
        {engine::Image::FillMethod::Horizontal, 1, 1.5f, 20000.0f},
        {engine::Image::FillMethod::Vertical, 1, 0.5f, 10000.0f},
    };
    engine::UIMesh mesh;
    for (const Case& c : cases) {
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillAmount(c.amount);
        canvas->UpdateLayout();
        // The mesh is reused, and triangles left from the last case would be added to the area.
        mesh.Clear();
        canvas->BuildMesh(mesh);
        EXPECT_NEAR(Area(mesh), c.area, 1.0f)
            << static_cast<int>(c.method) << " origin " << c.origin << " fill " << c.amount;
    }
}

// What a canvas draws, flattened for comparing one frame with another.
std::vector<float> Drawn(const engine::UIMesh& mesh) {
    // Of a colour only red and alpha are kept, and of the clip only its x, so a case added below
    // must change one of the values listed here to be noticed.
    std::vector<float> out;
    for (const engine::UIVertex& v : mesh.vertices)
        out.insert(out.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, float(v.color.r), float(v.color.a),
                               v.clip.x});
    out.insert(out.end(), mesh.indices.begin(), mesh.indices.end());
    return out;
}

// A canvas is laid out and meshed again only when something it shows changed: once for the frame
// (the event system's layout serves the renderer too), and what it then draws shows the change.
// Frames without a change, or with a value set to what it already was, keep the layout and mesh.
TEST_F(CanvasTest, ACanvasIsLaidOutAgainOnlyWhenSomethingInItChanged) {
    engine::RectTransform& panel = Element("panel", canvas->transform(), {0.5f, 0.5f}, {600, 600});
    auto& group = panel.gameObject().AddComponent<engine::CanvasGroup>();
    engine::RectTransform& boxRect = Element("box", panel.transform(), {0.5f, 0.5f}, {100, 50}, {-100, 0});
    auto& box = Graphic(boxRect);
    engine::RectTransform& barRect = Element("bar", panel.transform(), {0.5f, 0.5f}, {100, 50}, {100, 0});
    auto& bar = Graphic(barRect);
    // Made a filled image so that the fill amount used below changes what is drawn.
    bar.SetType(engine::Image::Type::Filled);
    engine::RectTransform& labelRect = Element("label", panel.transform(), {0.5f, 0.5f}, {300, 50}, {0, 200});
    auto& label = Graphic<engine::Text>(labelRect);
    label.SetText("$50");
    // A node without a rectangle of its own, holding two that overlap.
    engine::GameObject& plain = scene.CreateGameObject("plain", &canvas->transform());
    Graphic(Element("under", plain.transform(), {0.5f, 0.5f}, {80, 80}, {0, -200}));
    Graphic(Element("over", plain.transform(), {0.5f, 0.5f}, {60, 60}, {0, -200})).SetColor({1, 0, 0, 1});
    // Set by the case that adds an element and used by the one that destroys it, so those two must
    // stay in that order.
    engine::GameObject* added = nullptr;

    const auto frame = [&] {
        Frame({});
        return Drawn(canvas->mesh()); // as the renderer draws it
    };
    // The first frame does the initial layout, which keeps it out of the first case's count, and
    // gives the picture that case is compared with.
    std::vector<float> before = frame();
    struct Case {
        const char* change;
        std::function<void()> apply;
        uint64_t layouts = 1; // a destruction is a change when marked and another when done
    };
    // The cases build on one another: each starts from the state the last one left, and the check
    // after the loop relies on the values they end with.
    const Case cases[] = {
        {"fill amount", [&] { bar.SetFillAmount(0.25f); }},
        {"colour",
         [&] {
             box.SetColor({0, 1, 0, 1});
         }},
        {"anchored position",
         [&] {
             boxRect.SetAnchoredPosition({-150, 0});
         }},
        {"size",
         [&] {
             boxRect.SetSizeDelta({120, 60});
         }},
        {"scale",
         [&] {
             boxRect.transform().SetLocalScale({2, 2, 1});
         }},
        {"text", [&] { label.SetText("$1,250"); }},
        {"group alpha", [&] { group.SetAlpha(0.5f); }},
        {"deactivated", [&] { box.gameObject().SetActive(false); }},
        {"activated", [&] { box.gameObject().SetActive(true); }},
        {"graphic disabled", [&] { bar.SetEnabled(false); }},
        {"sibling order", [&] { labelRect.transform().SetAsFirstSibling(); }},
        {"order under a node without a rectangle",
         [&] { plain.transform().children()[1]->SetAsFirstSibling(); }},
        {"new element",
         [&] {
             added = &Graphic(Element("added", panel.transform(), {0.5f, 0.5f}, {40, 40})).gameObject();
         }},
        {"destroyed element", [&] { scene.Destroy(*added); }, 2},
        {"new parent", [&] { boxRect.transform().SetParent(&canvas->transform(), false); }},
        {"screen size",
         [&] {
             engine::Canvas::SetScreenSize({1080, 1080});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const uint64_t layouts = canvas->layoutCount();
        c.apply();
        const std::vector<float> after = frame();
        EXPECT_EQ(canvas->layoutCount(), layouts + c.layouts);
        EXPECT_NE(after, before) << "what is drawn shows the change";
        // The second frame has no change before it, so it must draw exactly the same and leave the
        // count where it was.
        EXPECT_EQ(frame(), after);
        EXPECT_EQ(canvas->layoutCount(), layouts + c.layouts) << "a frame without a change keeps the layout";
        before = after;
    }
    // These are the values the cases left behind: a fill of 0.25, an alpha of 0.5, the longer text
    // and a scale of (2, 2, 1). A setter that marked the canvas without comparing would raise the
    // count here.
    const uint64_t layouts = canvas->layoutCount();
    bar.SetFillAmount(0.25f);
    group.SetAlpha(0.5f);
    label.SetText("$1,250");
    boxRect.transform().SetLocalScale({2, 2, 1});
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(canvas->layoutCount(), layouts) << "setting what is already there is no change";
}

// A change lays out the canvases it is under and no other: a knob moving on one canvas every frame
// leaves the rest of the screen's layouts alone. An element moved across lays out both.
TEST_F(CanvasTest, AChangeLaysOutOnlyTheCanvasesItIsUnder) {
    engine::RectTransform& box = Element("box", canvas->transform(), {0.5f, 0.5f}, {100, 50});
    Graphic(box);
    engine::GameObject& otherRoot = scene.CreateGameObject("other");
    otherRoot.AddComponent<engine::RectTransform>();
    auto& other = otherRoot.AddComponent<engine::Canvas>();
    // A canvas nested in the other one: the outer canvas lays out its elements too.
    engine::RectTransform& innerRect = Element("inner", otherRoot.transform(), {0.5f, 0.5f}, {300, 300});
    auto& inner = innerRect.gameObject().AddComponent<engine::Canvas>();
    inner.SetRenderMode(engine::Canvas::RenderMode::WorldSpace);
    engine::RectTransform& knob = Element("knob", innerRect.transform(), {0.5f, 0.5f}, {40, 40});
    auto& knobImage = Graphic(knob);
    // Gets the first layout of the three canvases done before any counting starts.
    Frame({});

    struct Case {
        const char* change;
        std::function<void()> apply;
        // How many layouts the change adds to the main canvas, the other one and the one nested in
        // it. The knob is under both of the last two, so its changes count once in each and not at
        // all in the first.
        uint64_t canvasLayouts, otherLayouts, innerLayouts;
    };
    // The order matters for the box: it first moves within the main canvas, then goes under the
    // knob, which touches the canvas it leaves and the two it enters. Its destruction therefore no
    // longer concerns the main canvas and expects 0 there.
    const Case cases[] = {
        {"knob moved",
         [&] {
             knob.SetAnchoredPosition({10, 0});
         },
         0, 1, 1},
        {"knob colour",
         [&] {
             knobImage.SetColor({1, 0, 0, 1});
         },
         0, 1, 1},
        {"knob deactivated", [&] { knob.gameObject().SetActive(false); }, 0, 1, 1},
        {"knob activated", [&] { knob.gameObject().SetActive(true); }, 0, 1, 1},
        {"outer canvas element",
         [&] {
             innerRect.SetSizeDelta({200, 200});
         },
         0, 1, 1},
        {"box moved",
         [&] {
             box.SetAnchoredPosition({0, 30});
         },
         1, 0, 0},
        {"box moved across", [&] { box.transform().SetParent(&knob.transform(), false); }, 1, 1, 1},
        {"box destroyed", [&] { scene.Destroy(box.gameObject()); }, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const uint64_t before[] = {canvas->layoutCount(), other.layoutCount(), inner.layoutCount()};
        c.apply();
        Frame({});
        // A second frame with no further change, so a canvas that kept laying itself out would
        // exceed its expected count.
        Frame({});
        EXPECT_EQ(canvas->layoutCount(), before[0] + c.canvasLayouts);
        EXPECT_EQ(other.layoutCount(), before[1] + c.otherLayouts);
        EXPECT_EQ(inner.layoutCount(), before[2] + c.innerLayouts);
    }
}

// Images and texts take turns in drawing order, so if they needed different textures or materials
// each neighbour would break the batch and there could be up to 20. One batch holding every index
// shows that they share both.
TEST_F(CanvasTest, ImagesAndTextsOfOneFontShareOneBatch) {
    for (int i = 0; i < 20; ++i) {
        engine::RectTransform& rt =
            Element("e", canvas->transform(), {0.5f, 0.5f}, {100, 40}, {0, i * 50.0f});
        if (i % 2)
            Graphic<engine::Text>(rt).SetText("label");
        else
            Graphic(rt).SetSprite(engine::UISprite::RoundedBox);
    }
    canvas->UpdateLayout();
    engine::UIMesh mesh;
    canvas->BuildMesh(mesh);
    EXPECT_EQ(mesh.batches.size(), 1u);
    EXPECT_EQ(mesh.batches[0].indexCount, mesh.indices.size());
}

} // namespace
