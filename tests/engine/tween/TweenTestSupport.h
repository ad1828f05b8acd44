#pragma once
// What the tween tests share: a scene stepped with a frame of 1/64 s (exact in binary, so
// timeline arithmetic has no rounding), objects to animate, and targets of the other kinds.

#include "engine/core/Scene.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tween_test {

constexpr float kFrame = 1.0f / 64.0f;

class Recorder : public engine::Component {
public:
    void Note(const std::string& line) { lines.push_back(line); }
    void Count() { ++calls; }
    std::vector<std::string> lines;
    int calls = 0;
};

class Gauge : public engine::Component {
public:
    void SetLevel(float value) { level = value; }
    float level = 0.0f;
};

class Label : public engine::Component, public engine::ITextTarget {
public:
    void SetText(std::string_view value) override {
        text = value;
        ++writes;
    }
    std::string text;
    int writes = 0;
};

class Surface : public engine::Component, public engine::IMaterialPropertyTarget {
public:
    float CurrentFloat(int nameId, float fallback) override { return block.GetFloat(nameId, fallback); }
    void SetMaterialFloat(int nameId, float value) override { block.SetFloat(nameId, value); }
    engine::MaterialPropertyBlock block;
};

class TweenTest : public ::testing::Test {
protected:
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            scene.Step(kFrame);
    }
    // Frames needed for `seconds` of game time.
    static int FramesFor(float seconds) { return static_cast<int>(seconds / kFrame + 0.5f); }

    engine::Transform& MakeObject(const std::string& name) {
        return scene.CreateGameObject(name).transform();
    }

    // A callback that notes `line` on the recorder.
    engine::TweenCallback Note(const char* line) {
        return engine::TweenCallback::Lambda(recorder, [r = recorder, line] { r->Note(line); });
    }

    engine::Scene scene;
    engine::TweenSystem& tweens = engine::Tweens(scene);
    Recorder* recorder = &scene.CreateGameObject("recorder").AddComponent<Recorder>();
};

} // namespace tween_test
