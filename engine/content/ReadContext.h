#pragma once
// What a field reader needs besides the JSON value: where it is (for messages), how to resolve
// ids to objects, and where to report problems. Every problem becomes one log line
// "file: json.path: message".

#include "engine/core/Object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ReadContext {
public:
    using Resolver = std::function<Object*(std::string_view id)>;

    ReadContext(std::string file, Resolver resolver)
        : m_file(std::move(file)), m_resolve(std::move(resolver)) {}

    Object* Resolve(std::string_view id) const { return m_resolve ? m_resolve(id) : nullptr; }
    void Error(std::string_view message);

    // The JSON path of the value being read, kept as a stack of segments.
    class Scope {
    public:
        Scope(ReadContext& context, std::string_view segment);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& m_context;
        size_t m_length;
    };

    const std::string& file() const { return m_file; }
    // For a context reused across files: later problems name this one.
    void SetFile(std::string_view file) { m_file = file; }
    const std::string& path() const { return m_path; }
    const std::vector<std::string>& errors() const { return m_errors; }
    void SetQuiet(bool quiet) { m_quiet = quiet; }

private:
    std::string m_file;
    Resolver m_resolve;
    std::string m_path;
    std::vector<std::string> m_errors;
    bool m_quiet = false;
};

} // namespace engine
