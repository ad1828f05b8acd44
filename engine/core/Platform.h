#pragma once
// What the host needs from the machine it runs on: the window and its GL context, the system's
// events, and a clock. The window build implements it on SDL and GL; HeadlessPlatform has no window,
// so tests, benchmarks and the autoplay demo run anywhere.

#include <cstdint>

namespace engine {

class InputState;
class InputFeed;

class Platform {
public:
    virtual ~Platform() = default;

    // Feeds the frame's input events (after InputState::BeginFrame); false once the user asked to
    // quit (the window closed).
    virtual bool PollEvents(uint64_t frame, InputState& input) = 0;
    // Shows the frame just rendered (swaps the window's buffers).
    virtual void Present() = 0;
    // Real seconds since the last call, which is the frame delta of a windowed run.
    virtual float FrameDelta() = 0;
    virtual bool hasWindow() const = 0;
};

// No window, no GL context; a fixed frame delta, and input from an optional feed (a script or a
// recording). Never asks to quit.
class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(float frameDelta = 1.0f / 60.0f) : m_frameDelta(frameDelta) {}

    // Not owned; null for no input.
    void SetInputFeed(InputFeed* feed) { m_feed = feed; }

    bool PollEvents(uint64_t frame, InputState& input) override;
    void Present() override {}
    float FrameDelta() override { return m_frameDelta; }
    bool hasWindow() const override { return false; }

private:
    float m_frameDelta;
    InputFeed* m_feed = nullptr;
};

} // namespace engine
