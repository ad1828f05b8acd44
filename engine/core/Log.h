#pragma once
// The engine's log: one line per message, at a level. The sink is replaceable so tests can read
// what a subsystem reported and the window build can mirror lines to an on-screen console.
//
// Two tiers of errors: bad data and runtime faults are one log line and a safe default; programmer
// errors (calling an empty delegate, destroying a Transform, mixing scenes) are PLUMBROOK_ASSERT,
// which stops a Debug or Sanitize build with the message and compiles to nothing in Release.

#include "engine/core/Assert.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Replaces the sink (the default writes to stderr); returns the previous one so callers can restore it.
LogSink SetSink(LogSink sink);
} // namespace Log

// Captures every line written while it lives; restores the previous sink when destroyed.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return m_lines; }
    bool Contains(std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear() { m_lines.clear(); }

private:
    std::vector<Line> m_lines;
    LogSink m_previous;
};

} // namespace engine
