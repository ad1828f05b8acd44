#pragma once
// A recorded run of input: every event with the frame it arrived in. Recorded from a live run and
// replayed in a headless run with the same fixed frame delta, it gives the same frames exactly.
//
// File format (text, one event per line, '#' starts a comment line):
//   plumbrook.input 1
//   <frame> down|move|up <pointer id> <x> <y>
//   <frame> keydown|keyup <key name>
// Frames count from 1 (the first frame a scene steps) and never decrease. Positions are written
// with enough digits to read back the same float.

#include "engine/input/InputEvent.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct RecordedInput {
    uint64_t frame = 0;
    InputEvent event;
    friend bool operator==(const RecordedInput&, const RecordedInput&) = default;
};

class InputRecording {
public:
    void Add(uint64_t frame, const InputEvent& event);
    const std::vector<RecordedInput>& events() const { return m_events; }
    bool empty() const { return m_events.empty(); }

    std::string ToText() const;
    // A malformed text is one log line naming the source and the line; the result is then empty.
    static std::optional<InputRecording> FromText(std::string_view text, std::string_view sourceName);
    // Write failures and unreadable, malformed or oversized files (over 16 MiB, or a line over 4096
    // characters) are logged; Save returns false, Load nothing.
    bool Save(const std::filesystem::path& file) const;
    static std::optional<InputRecording> Load(const std::filesystem::path& file);

private:
    std::vector<RecordedInput> m_events;
};

} // namespace engine
