#pragma once
// A full disk fails every write; this keeps that to one log line per file until a write succeeds again.

#include <filesystem>
#include <set>
#include <string_view>

namespace engine {

class WriteFailureLog {
public:
    // Logs the failure unless this file is already known to be failing. The reason says what is on disk.
    void Failed(const std::filesystem::path& file, std::string_view reason);
    void Succeeded(const std::filesystem::path& file);

private:
    std::set<std::filesystem::path> m_failing;
};

} // namespace engine
