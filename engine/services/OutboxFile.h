#pragma once
// An append-only file of records, one line each, for data that a later process (or a network
// sender) picks up: each line is appended whole or not at all and is on disk when Append returns.
// When the file would grow past its size limit it is rotated first: the full file becomes
// "<name>.1" (replacing an older one) and a new file starts, so the outbox never grows unbounded.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace engine {

class OutboxFile {
public:
    static constexpr uint64_t kDefaultMaxBytes = 1u << 20;

    explicit OutboxFile(std::filesystem::path path, uint64_t maxBytes = kDefaultMaxBytes);

    // The line must not contain a newline (it is refused with one log line). False when the line
    // could not be written durably; the file then holds exactly what it held before.
    bool Append(std::string_view line);

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path rotatedPath() const;

private:
    bool RotateIfFull(uint64_t incoming);

    std::filesystem::path m_path;
    uint64_t m_maxBytes;
    bool m_reportedFailure = false;
};

} // namespace engine
