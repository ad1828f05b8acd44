/*
 * Feeds each frame's input events from a source into the input state and, while recording, into a
 * record.
 */
#include "engine/input/InputFeed.h"

#include "engine/core/Scene.h"
#include "engine/input/InputState.h"

namespace engine {

void RecordedInputSource::Poll(uint64_t frame, std::vector<InputEvent>& out) {
    const auto& events = m_recording.events();
    // Events stamped before this frame are delivered too: with stamps 3, 5 and 9, a first poll at
    // frame 5 yields two.
    while (m_next < events.size() && events[m_next].frame <= frame)
        out.push_back(events[m_next++].event);
}

void InputFeed::RunStage(FrameStage stage, Scene& scene) {
    if (stage != FrameStage::Input)
        return;
    const uint64_t frame = scene.time().frameCount;
    m_frameEvents.clear();
    m_source.Poll(frame, m_frameEvents);
    m_state.BeginFrame();
    for (const InputEvent& event : m_frameEvents) {
        m_state.Apply(event);
        if (m_recording)
            m_record.Add(frame, event);
    }
}

} // namespace engine
