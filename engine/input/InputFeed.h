#pragma once
// The frame system that brings input into a scene: at the scene's Input stage it begins the
// frame of the input state and applies what the source delivers for this frame (the scene's
// frame count), optionally recording every event it applied.
//
//   engine::InputFeed feed(engine::Input(), replaySource);
//   scene.AddSystem(engine::FrameStage::Input, feed);

#include "engine/core/FrameSystem.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputRecording.h"

#include <vector>

namespace engine {

class InputState;

// Where a frame's events come from: the platform's event queue, a recording, a test script.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends this frame's events, in the order they happened.
    virtual void Poll(uint64_t frame, std::vector<InputEvent>& out) = 0;
};

// Replays a recording as a source.
class RecordedInputSource final : public InputSource {
public:
    explicit RecordedInputSource(InputRecording recording) : m_recording(std::move(recording)) {}
    void Poll(uint64_t frame, std::vector<InputEvent>& out) override;
    bool finished() const { return m_next >= m_recording.events().size(); }

private:
    InputRecording m_recording;
    size_t m_next = 0;
};

class InputFeed final : public FrameSystem {
public:
    InputFeed(InputState& state, InputSource& source) : m_state(state), m_source(source) {
        m_frameEvents.reserve(64);
    }
    void RunStage(FrameStage stage, Scene& scene) override;

    // Records every event applied from now on (until StopRecording) into recording().
    void StartRecording() { m_recording = true; }
    void StopRecording() { m_recording = false; }
    const InputRecording& recording() const { return m_record; }

private:
    InputState& m_state;
    InputSource& m_source;
    std::vector<InputEvent> m_frameEvents;
    InputRecording m_record;
    bool m_recording = false;
};

} // namespace engine
