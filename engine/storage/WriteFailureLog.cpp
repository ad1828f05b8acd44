/*
 * Remembers which files are failing: the first failure of a streak is logged, and a success arms
 * the log again.
 */
#include "engine/storage/WriteFailureLog.h"

#include "engine/core/Log.h"

#include <string>

namespace engine {

void WriteFailureLog::Failed(const std::filesystem::path& file, std::string_view reason) {
    if (m_failing.insert(file).second)
        Log::Error("cannot save " + file.string() + ": " + std::string(reason));
}

void WriteFailureLog::Succeeded(const std::filesystem::path& file) {
    m_failing.erase(file);
}

} // namespace engine
