#pragma once
// A switchable log channel that a component embeds as a field. A line reaches the engine's log only
// while enableLogger is on and tag is one of InternalLoggerSetting's EnabledTags (exact match). A
// switched-off logger never looks at the settings.

#include <string>
#include <string_view>

#include "engine/content/TypeRegistry.h"

namespace Tessmark {

struct InternalLogger {
    bool enableLogger = false;
    std::string tag = "default";

    bool IsEnabled() const { return enableLogger; }
    bool IsLogEnabled() const;
    void Log(std::string_view msg) const;
    void LogWarning(std::string_view msg) const;
    void LogError(std::string_view msg) const;

    static void Reflect(engine::TypeBuilder<InternalLogger>& t) {
        t.Field("enableLogger", &InternalLogger::enableLogger).Field("tag", &InternalLogger::tag);
    }
};

} // namespace Tessmark
