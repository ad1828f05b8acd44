#pragma once
// What the host needs from the machine it runs on: the window and its GL context, the system's
// events, and a clock. The window build implements it on SDL and GL; HeadlessPlatform has no window,
// so tests, benchmarks and the autoplay demo run anywhere.

#include "engine/input/InputEvent.h"

#include <cstdint>
#include <vector>

namespace engine {

class InputSource;

class Platform {
public:
    virtual ~Platform() = default;

    // Appends the frame's input events in the order they happened; false once the user asked to
    // quit (the window closed).
    virtual bool PollEvents(uint64_t frame, std::vector<InputEvent>& events) = 0;
    // Whether PollEvents delivers input; when not, the host leaves Input() to whoever feeds it (an
    // InputFeed system of a scene, a test).
    virtual bool deliversInput() const = 0;
    // Shows the frame just rendered (swaps the window's buffers).
    virtual void Present() = 0;
    // Real seconds since the last call, which is the frame delta of a windowed run.
    virtual float FrameDelta() = 0;
    virtual bool hasWindow() const = 0;
    // Whether the application is in the background (its window hidden or minimised); read after
    // each PollEvents, and the host tells the scenes when it changes.
    virtual bool isInBackground() const { return false; }
};

// No window, no GL context; a fixed frame delta, and input from an optional source (a script or a
// recording, see InputFeed.h). Never asks to quit.
class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(float frameDelta = 1.0f / 60.0f) : m_frameDelta(frameDelta) {}

    // Not owned; null for no input.
    void SetInputSource(InputSource* source) { m_source = source; }

    bool PollEvents(uint64_t frame, std::vector<InputEvent>& events) override;
    bool deliversInput() const override { return m_source != nullptr; }
    void Present() override {}
    float FrameDelta() override { return m_frameDelta; }
    bool hasWindow() const override { return false; }

private:
    float m_frameDelta;
    InputSource* m_source = nullptr;
};

} // namespace engine
