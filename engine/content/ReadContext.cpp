/*
 * Builds the problem lines for field readers from file, JSON path and message, and keeps them for
 * the caller even when logging is off.
 */
#include "engine/content/ReadContext.h"

#include "engine/content/JsonMembers.h"
#include "engine/core/Log.h"

namespace engine {

void ReadContext::Error(std::string_view message) {
    std::string line = m_file;
    if (!m_path.empty())
        line += ": " + m_path;
    line += ": ";
    line += message;
    line = detail::BoundedLogLine(std::move(line));
    if (!m_quiet)
        Log::Error(line);
    m_errors.push_back(std::move(line));
}

ReadContext::Scope::Scope(ReadContext& context, std::string_view segment)
    : m_context(context), m_length(context.m_path.size()) {
    detail::AppendJsonPath(context.m_path, segment);
}

ReadContext::Scope::~Scope() {
    // Cuts back to the remembered length, so nested scopes must end in reverse order.
    m_context.m_path.resize(m_length);
}

} // namespace engine
