#include "analytics/InternalLogger.h"

#include "analytics/InternalLoggerSetting.h"
#include "engine/core/Log.h"

namespace Tessmark {

bool InternalLogger::IsLogEnabled() const {
    return enableLogger && InternalLoggerSetting::Instance().IsTagEnabled(tag);
}

void InternalLogger::Log(std::string_view msg) const {
    if (IsLogEnabled())
        engine::Log::Info(msg);
}

void InternalLogger::LogWarning(std::string_view msg) const {
    if (IsLogEnabled())
        engine::Log::Warning(msg);
}

void InternalLogger::LogError(std::string_view msg) const {
    if (IsLogEnabled())
        engine::Log::Error(msg);
}

} // namespace Tessmark
