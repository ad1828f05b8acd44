// A canvas of 200 elements (100 rounded boxes, 50 texts, 50 radial bars), static and with its 50
// bar fills changing every frame:
//   BM_UICanvas*   the UI frame's CPU work (the layout and the mesh, which a canvas redoes only
//                  when something in it changed): the static canvas, in a still scene and among
//                  moving objects, against the frame of an empty canvas (BM_UICanvasEmpty, meshing
//                  nothing; goal within 2x), the filling bars (laid out and meshed every frame)
//                  against 200 plain quads written into reused vectors (BM_PlainQuads)
//   BM_UIDrawn*    whole frames drawn by the renderer on the headless device at 1080 x 1920 (the
//                  canvas's reference size), GPU work finished, against a frame with no canvas
//                  (BM_EmptyFrame: the clear and the present-size copy the UI sits on)
// Each reports draw calls, vertices and heap allocations per frame.

#include "engine/core/Scene.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/detail/Gl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"
#include "support/HeadlessDevice.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

// Anti-aliasing and the shadow map are switched off so that a drawn frame carries less work that
// has nothing to do with the canvas. The canvas frames and the empty baseline both use this
// quality, which keeps their ratio about the UI.
engine::RenderQuality Bare() {
    engine::RenderQuality quality = engine::RenderQuality::Default();
    quality.antiAliasing = engine::AntiAliasing::Off;
    quality.shadowMapSize = 0;
    return quality;
}

struct Board {
    engine::Scene scene;
    engine::Canvas* canvas = nullptr;
    std::vector<engine::Image*> bars;
    const engine::UIMesh* mesh = nullptr;

    explicit Board(int elements = 200) {
        engine::Canvas::SetScreenSize({kWidth, kHeight});
        engine::GameObject& root = scene.CreateGameObject("canvas");
        root.AddComponent<engine::RectTransform>();
        canvas = &root.AddComponent<engine::Canvas>();
        root.AddComponent<engine::CanvasScaler>();
        for (int i = 0; i < elements; ++i) {
            engine::GameObject& o = scene.CreateGameObject("e", &root.transform());
            auto& rt = o.AddComponent<engine::RectTransform>();
            rt.SetAnchorMin({0, 0});
            rt.SetAnchorMax({0, 0});
            rt.SetSizeDelta({120, 48});
            rt.SetAnchoredPosition(
                {70.0f + static_cast<float>(i % 8) * 130.0f, 40.0f + static_cast<float>(i / 8) * 70.0f});
            if (i % 4 < 2) {
                auto& box = o.AddComponent<engine::Image>();
                box.SetSprite(engine::UISprite::RoundedBox);
                box.SetType(engine::Image::Type::Sliced);
            } else if (i % 4 == 2) {
                auto& text = o.AddComponent<engine::Text>();
                text.SetText("$" + std::to_string(i * 125));
                text.SetFontSize(28);
            } else {
                auto& bar = o.AddComponent<engine::Image>();
                bar.SetSprite(engine::UISprite::Circle);
                bar.SetType(engine::Image::Type::Filled);
                bar.SetFillAmount(0.5f);
                bars.push_back(&bar);
            }
        }
        Frame(); // warm: glyphs rasterised, buffers grown
    }
    // What a frame asks of the canvas: the event system's layout, then the renderer's mesh.
    void Frame() {
        canvas->UpdateLayout();
        mesh = &canvas->mesh();
    }
    void Report(benchmark::State& state) const {
        state.counters["draw_calls"] = static_cast<double>(mesh->batches.size());
        state.counters["vertices"] = static_cast<double>(mesh->vertices.size());
    }
};

// Moves every bar on by 0.01, so a fill runs through its range in about 100 frames. The offset of
// 0.02 per bar spreads 50 bars over one whole cycle: on the first call bar 0 gets 0.01 and bar 49
// gets 0.99. fmod wraps the value, which stays below 1.
void Animate(Board& board, float& t) {
    t += 0.01f;
    for (size_t i = 0; i < board.bars.size(); ++i)
        board.bars[i]->SetFillAmount(std::fmod(t + static_cast<float>(i) * 0.02f, 1.0f));
}

void CanvasFrames(benchmark::State& state, int elements) {
    Board board(elements);
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        board.Frame();
        benchmark::DoNotOptimize(board.mesh->vertices.data());
    }
    allocations.Report(state);
    board.Report(state);
}

void BM_UICanvasStatic(benchmark::State& state) {
    CanvasFrames(state, 200);
}

// The same canvas in a scene where something else moves every frame (as in play), so the canvas
// compares its elements' scales.
void BM_UICanvasStaticAmongMoving(benchmark::State& state) {
    Board board;
    engine::Transform& mover = board.scene.CreateGameObject("mover").transform();
    float x = 0.0f;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        mover.SetLocalPosition({x += 0.01f, 0.0f, 0.0f});
        board.Frame();
        benchmark::DoNotOptimize(board.mesh->vertices.data());
    }
    allocations.Report(state);
    board.Report(state);
}

void BM_UICanvasEmpty(benchmark::State& state) {
    CanvasFrames(state, 0);
}

void BM_UICanvasBarsFilling(benchmark::State& state) {
    Board board;
    float t = 0.0f;
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        Animate(board, t);
        board.Frame();
        benchmark::DoNotOptimize(board.mesh->vertices.data());
    }
    allocations.Report(state);
    board.Report(state);
}

// Shared body of the three whole-frame benchmarks. The board is built even when withCanvas is
// false, so the baseline differs only in the canvas object being inactive.
void DrawnFrames(benchmark::State& state, bool animate, bool withCanvas) {
    engine::GraphicsDevice* device = bench::HeadlessDevice(kWidth, kHeight);
    if (!device) {
        // A run skipped with an error is left out of the comparison table, so a machine without a
        // context gets no ratio instead of a wrong one.
        state.SkipWithError("no OpenGL context");
        return;
    }
    engine::RenderSystem renderer(*device, std::string(PLUMBROOK_CONTENT_DIR) + "/shaders", Bare());
    Board board;
    board.canvas->gameObject().SetActive(withCanvas);
    float t = 0.0f;
    // One complete frame is drawn before the meter starts, which keeps first-use work on the CPU
    // and the GPU out of the figures.
    renderer.RenderFrame(board.scene);
    glFinish();
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        if (animate)
            Animate(board, t);
        renderer.RenderFrame(board.scene);
        // glFinish blocks until the GPU has completed the frame. Without it an iteration could end
        // with drawing still queued, and its cost would move into a later one.
        glFinish();
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, 1);
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["ui_draw_calls"] = renderer.stats().uiDrawCalls;
}

void BM_UIDrawnStatic(benchmark::State& state) {
    DrawnFrames(state, false, true);
}
void BM_UIDrawnBarsFilling(benchmark::State& state) {
    DrawnFrames(state, true, true);
}
void BM_EmptyFrame(benchmark::State& state) {
    DrawnFrames(state, false, false);
}

// The floor: 200 quads of four vertices written into vectors that keep their capacity.
void BM_PlainQuads(benchmark::State& state) {
    std::vector<engine::UIVertex> vertices;
    std::vector<uint32_t> indices;
    // 200 quads need 800 vertices and 1200 indices, and clear() keeps the capacity, so the loop
    // itself never has to grow either vector.
    vertices.reserve(800);
    indices.reserve(1200);
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        vertices.clear();
        indices.clear();
        for (uint32_t q = 0; q < 200; ++q) {
            const float x = static_cast<float>(q % 8) * 130.0f, y = static_cast<float>(q / 8) * 70.0f;
            for (int c = 0; c < 4; ++c) {
                engine::UIVertex v;
                // Bit 0 of c picks the x side and bit 1 the y side. Quad 9 starts at (130, 70), so
                // its corner 3 is (250, 118).
                v.position = {x + (c & 1 ? 120.0f : 0.0f), y + (c & 2 ? 48.0f : 0.0f)};
                vertices.push_back(v);
            }
            const uint32_t b = q * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    allocations.Report(state);
}

BENCHMARK(BM_UICanvasStatic);
BENCHMARK(BM_UICanvasStaticAmongMoving);
BENCHMARK(BM_UICanvasEmpty);
BENCHMARK(BM_UICanvasBarsFilling);
BENCHMARK(BM_PlainQuads);
BENCHMARK(BM_UIDrawnStatic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIDrawnBarsFilling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv,
                                {{"BM_UICanvasStatic", "BM_UICanvasEmpty", 2.0},
                                 {"BM_UICanvasStaticAmongMoving", "BM_UICanvasEmpty"},
                                 {"BM_UICanvasBarsFilling", "BM_PlainQuads"},
                                 {"BM_UIDrawnStatic", "BM_EmptyFrame"},
                                 {"BM_UIDrawnBarsFilling", "BM_EmptyFrame"}});
}
