/*
 * Turns recorded input into text and back. Save writes the text ToText builds; Load reads a file
 * within the size limits and passes it to FromText, which cuts off one line at a time, splits it
 * into fields and checks them from left to right. The first bad line discards everything read so
 * far, so a caller gets a whole recording or none. Both directions take the names of kinds and
 * keys from the same tables, but the layout of a line is spelled out in each, so a change to one
 * needs the same change in the other.
 */
#include "engine/input/InputRecording.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"

#include <charconv>
#include <cstdio>
#include <fstream>

namespace engine {

namespace {
// FromText compares the two words of this line separately, so a new version number has to be
// changed there as well.
constexpr std::string_view kHeader = "plumbrook.input 1";
// A written line is under 128 characters; 16 MiB holds two hours of a finger dragging every frame
// at 60 frames a second. Larger files, or longer lines, are not recordings.
constexpr TextLimits kRecordingLimits{16u << 20, 4u << 10};

// Splits on spaces and tabs; at most six fields are ever needed.
size_t SplitFields(std::string_view line, std::string_view (&fields)[6]) {
    size_t count = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // Blanks at the end of a line stop here and do not make an empty field.
        if (i >= line.size())
            break;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // A seventh field is counted but not stored. The result 7 then fails the callers' exact
        // counts, so an overlong line is refused, not cut short.
        if (count == std::size(fields))
            return count + 1;
        fields[count++] = line.substr(start, i - start);
    }
    return count;
}

// The whole text must be used up: "12x" stops at the x and fails. A value too large for T fails
// too, as does a minus sign when T is unsigned.
template <class T> bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// NaN differs from itself, and infinity minus infinity is NaN, so both fail. The check is needed
// because from_chars accepts "inf" and "nan" as floats.
bool Finite(float v) {
    return v == v && v - v == 0.0f;
}
} // namespace

// Nothing is checked here. Callers add events with frames that start at 1 or later and never
// decrease, or FromText will refuse the saved text.
void InputRecording::Add(uint64_t frame, const InputEvent& event) {
    m_events.push_back({frame, event});
}

std::string InputRecording::ToText() const {
    std::string text(kHeader);
    text += '\n';
    // The longest pointer line is about 70 characters: 20 for the frame, 4 for the kind, 11 for
    // the id, 15 for each coordinate, and the separators.
    char line[128];
    for (const RecordedInput& r : m_events) {
        const std::string_view kind = EventKindName(r.event.kind);
        if (r.event.isPointer())
            std::snprintf(line, sizeof line, "%llu %.*s %d %.9g %.9g\n",
                          static_cast<unsigned long long>(r.frame), static_cast<int>(kind.size()),
                          kind.data(), r.event.pointerId, static_cast<double>(r.event.position.x),
                          static_cast<double>(r.event.position.y));
        else {
            const std::string_view key = KeyName(r.event.key);
            std::snprintf(line, sizeof line, "%llu %.*s %.*s\n", static_cast<unsigned long long>(r.frame),
                          static_cast<int>(kind.size()), kind.data(), static_cast<int>(key.size()),
                          key.data());
        }
        text += line;
    }
    return text;
}

std::optional<InputRecording> InputRecording::FromText(std::string_view text, std::string_view sourceName) {
    InputRecording recording;
    size_t lineNumber = 0;
    bool sawHeader = false;
    uint64_t lastFrame = 0;
    // Captures lineNumber by reference, so the message names the line being read at the time of
    // the failure.
    auto fail = [&](std::string_view problem) {
        Log::Error(std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + std::string(problem) +
                   "; the recording is not replayed");
        return std::nullopt;
    };
    while (!text.empty()) {
        // Without a final newline, find returns npos: the rest becomes the last line and text
        // becomes empty, which ends the loop.
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // Accepts files with CRLF line ends; otherwise the last field would keep the carriage
        // return and fail its check.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view fields[6];
        const size_t count = SplitFields(line, fields);
        // Comes before the header check, so comments and blank lines may stand above the header.
        // They still count in lineNumber.
        if (count == 0 || fields[0].front() == '#')
            continue;
        if (!sawHeader) {
            if (count != 2 || fields[0] != "plumbrook.input")
                return fail("not an input recording (expected the line \"plumbrook.input 1\")");
            if (fields[1] != "1")
                return fail("unsupported input recording version " + std::string(fields[1]));
            sawHeader = true;
            continue;
        }
        RecordedInput r;
        if (!ParseNumber(fields[0], r.frame) || r.frame == 0)
            return fail("frame \"" + std::string(fields[0]) + "\" is not a positive whole number");
        // Equal frames are fine, since one frame can hold several events: 5, 5, 7 passes, while 7,
        // 5 fails.
        if (r.frame < lastFrame)
            return fail("frame " + std::to_string(r.frame) + " comes after frame " +
                        std::to_string(lastFrame));
        lastFrame = r.frame;
        if (count < 2)
            return fail("missing the event kind");
        const std::optional<InputEventKind> kind = EventKindFromName(fields[1]);
        if (!kind)
            return fail("unknown event kind \"" + std::string(fields[1]) + "\"");
        r.event.kind = *kind;
        if (r.event.isPointer()) {
            // The count includes the frame and the kind, as in "12 move 0 640.5 360".
            if (count != 5)
                return fail("a pointer event needs a pointer id, x and y");
            if (!ParseNumber(fields[2], r.event.pointerId) || r.event.pointerId < 0)
                return fail("pointer id \"" + std::string(fields[2]) + "\" is not a whole number >= 0");
            if (!ParseNumber(fields[3], r.event.position.x) || !ParseNumber(fields[4], r.event.position.y) ||
                !Finite(r.event.position.x) || !Finite(r.event.position.y))
                return fail("position is not two finite numbers");
        } else {
            if (count != 3)
                return fail("a key event needs exactly one key name");
            const std::optional<Key> key = KeyFromName(fields[2]);
            if (!key)
                return fail("unknown key \"" + std::string(fields[2]) + "\"");
            r.event.key = *key;
        }
        recording.m_events.push_back(r);
    }
    // Reached when the text held nothing but blank lines and comments, or nothing at all.
    if (!sawHeader) {
        lineNumber = 1;
        return fail("empty file, expected the line \"plumbrook.input 1\"");
    }
    return recording;
}

bool InputRecording::Save(const std::filesystem::path& file) const {
    // Binary mode keeps the line ends as a bare newline on every platform.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string text = ToText();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so the one test below covers a failed open, write or flush.
    out.close();
    if (!out) {
        Log::Error(file.string() + ": could not write the input recording");
        return false;
    }
    return true;
}

std::optional<InputRecording> InputRecording::Load(const std::filesystem::path& file) {
    JsonError error;
    std::optional<std::string> text = ReadTextFile(file, error, kRecordingLimits);
    if (!text) {
        Log::Error(file.string() + ": " + error.message + "; the input recording is not replayed");
        return std::nullopt;
    }
    // The file's name goes along so that FromText can put it before the line number in its
    // messages.
    return FromText(*text, file.string());
}

} // namespace engine
