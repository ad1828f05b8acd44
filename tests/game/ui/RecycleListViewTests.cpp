/*
 * Runs a recycling list in a stepped scene and checks how many row views it builds, where
 * scrolling stops, how drags coast and how it finds an entry. Each entry is the address of a float
 * held by the fixture, and the handler sizes the row from that float. Fill hands the addresses to
 * the list, and Frame steps the scene so that it lays out and moves. Expected positions rest on a
 * pitch of 41 units, a row of 40 and a gap of 1.
 */
#include "engine/content/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "ui/RecycleListView.h"

#include <gtest/gtest.h>

namespace {

using Tessmark::RecycleListView;

// Rows whose height is their data value.
class Rows final : public RecycleListView::IHandler {
public:
    explicit Rows(const engine::AssetDatabase& db)
        : row(engine::Json::parse(R"({"id": "row", "name": "Row", "components": [{"type": "RectTransform",
              "fields": {"m_AnchorMin": [0, 1], "m_AnchorMax": [0, 1], "m_Pivot": [0, 1], "m_SizeDelta": [300, 1]}}]})"),
              "row.json", db) {}
    const engine::Template* GetTemplate(const void*) override { return &row; }
    void UpdateView(const void* data, engine::GameObject& holder) override {
        holder.GetComponent<engine::RectTransform>()->SetSizeDelta({300, *static_cast<const float*>(data)});
        ++updates;
    }
    engine::Template row;
    int updates = 0;
};

class RecycleListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeCurrent();
        engine::GameObject& object = scene.CreateGameObject("list");
        object.AddComponent<engine::RectTransform>().SetSizeDelta({300, 200});
        list = &object.AddComponent<RecycleListView>();
        list->Init(&rows);
    }
    // The list is given addresses inside heights, so a second Fill needs ClearData first: assign
    // overwrites or reallocates the floats behind the old entries.
    void Fill(size_t count, float height) {
        heights.assign(count, height);
        std::vector<const void*> data;
        for (const float& h : heights)
            data.push_back(&h);
        list->AppendData(data);
    }
    void Frame() { scene.Step(1.0f / 60.0f); }
    void Drag(glm::vec2 delta) {
        engine::PointerEventData d;
        d.delta = delta;
        list->OnBeginDrag(d);
        list->OnDrag(d);
        list->OnEndDrag(d);
    }

    engine::AssetDatabase db;
    Rows rows{db};
    engine::Scene scene;
    RecycleListView* list = nullptr;
    std::vector<float> heights;
};

TEST_F(RecycleListViewTest, ThousandsOfRowsNeedOnlyTheViewsThatFitTheViewPort) {
    Fill(5000, 40.0f);
    Frame();
    EXPECT_EQ(list->holderCount(), 5u) << "rows at 0, 41, 82, 123, 164 reach into a 200-unit view";
    // 400 steps of 97 reach 38800, far short of the 205000 units of content, so the end is not
    // met. A 200-unit window can touch at most six rows at this pitch.
    for (int i = 0; i < 400; ++i) {
        list->SetPosition(list->Position() + 97.0f);
        Frame();
    }
    EXPECT_LE(list->holderCount(), 8u);
    std::vector<engine::GameObject*> views;
    list->GetAllView(views);
    EXPECT_GE(views.size(), 5u);
    EXPECT_LE(views.size(), 7u);
    for (engine::GameObject* v : views)
        EXPECT_TRUE(v->activeSelf());
}

TEST_F(RecycleListViewTest, ScrollingPastTheEndStopsAtTheLastFullView) {
    Fill(10, 40.0f);
    for (int i = 0; i < 3; ++i)
        Frame();
    // Scrolling on well past the end: rows come into view, get measured, and the end holds.
    for (int i = 0; i < 20; ++i) {
        list->SetPosition(list->Position() + 100.0f);
        Frame();
    }
    // Ten rows take 10 * 41 = 410, the gap after the last one included; less the view port of 200
    // the end is at 210.
    EXPECT_EQ(list->Position(), 410.0f - 200.0f);
    list->ClearData();
    EXPECT_EQ(list->ItemCount(), 0u);
    EXPECT_EQ(list->Position(), 0.0f);
    Fill(2, 40.0f);
    list->SetPosition(50.0f);
    Frame();
    EXPECT_EQ(list->Position(), 0.0f) << "content shorter than the view port stays at the top";
}

TEST_F(RecycleListViewTest, HorizontalDragsDoNotScrollAndVerticalOnesCoastLinearly) {
    Fill(100, 40.0f);
    Frame();
    Drag({30, 10});
    Frame();
    EXPECT_EQ(list->Position(), 0.0f);
    engine::PointerEventData d;
    // The delta of the begin event is not scrolled by: after 10 here and 3 in OnDrag the position
    // is 3. The speed of 3 then loses 1 a frame, giving 3 + 2 = 5, 5 + 1 = 6 and then rest.
    d.delta = {0, 10};
    list->OnBeginDrag(d);
    d.delta = {0, 3};
    list->OnDrag(d);
    EXPECT_EQ(list->Position(), 3.0f);
    list->OnEndDrag(d);
    std::vector<float> positions;
    for (int i = 0; i < 4; ++i) {
        Frame();
        positions.push_back(list->Position());
    }
    EXPECT_EQ(positions, (std::vector<float>{5.0f, 6.0f, 6.0f, 6.0f})) << "coasts by 2, then 1";
}

TEST_F(RecycleListViewTest, ScrollToAnEntryInViewEndsWithoutMovingAndFarOnesAreReached) {
    Fill(100, 40.0f);
    Frame();
    // Every height is 40, so the entry is told by its address, not by its value. Row 2 spans 82 to
    // 122 and is already inside the view.
    list->ScrollTo(&heights[2]);
    Frame();
    EXPECT_FALSE(list->autoScrolling());
    EXPECT_EQ(list->Position(), 0.0f);
    list->ScrollTo(&heights[60]);
    for (int i = 0; i < 300 && list->autoScrolling(); ++i)
        Frame();
    EXPECT_FALSE(list->autoScrolling());
    EXPECT_GT(list->Position(), 60.0f * 41.0f - 200.0f - 1.0f);
    const float unknown = 1.0f;
    list->ScrollTo(&unknown);
    EXPECT_FALSE(list->autoScrolling()) << "data no entry holds changes nothing";
    list->SetPositionTO(&heights[10]);
    EXPECT_EQ(list->Position(), 410.0f);
    EXPECT_EQ(list->LastFirstItemInVP(), 10);
}

} // namespace
