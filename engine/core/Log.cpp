/*
 * The level functions pass through Write to one process-wide sink, which is stderr until SetSink
 * replaces it. A LogCapture installs a sink that stores lines and puts the earlier sink back when
 * destroyed, so nested captures have to end in reverse order of creation.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

void WriteToStderr(LogLevel level, std::string_view message) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a zero byte, so the length is passed as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

// A function-local static is built on first use, so logging works even from another file's static
// initialisers.
LogSink& Sink() {
    static LogSink sink = WriteToStderr;
    return sink;
}

} // namespace

void detail::AssertionFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion '%s' failed: %s\n", file, line, condition, message);
    std::fflush(stderr);
    std::abort();
}

void Log::Write(LogLevel level, std::string_view message) {
    Sink()(level, message);
}
void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

LogSink Log::SetSink(LogSink sink) {
    LogSink previous = std::move(Sink());
    // An empty sink selects the stderr writer, because calling an empty std::function would throw.
    Sink() = sink ? std::move(sink) : LogSink(WriteToStderr);
    return previous;
}

LogCapture::LogCapture() {
    m_previous = Log::SetSink([this](LogLevel level, std::string_view text) {
        m_lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(m_previous));
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const Line& line : m_lines)
        if (line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (const Line& line : m_lines)
        n += line.level == level;
    return n;
}

} // namespace engine
