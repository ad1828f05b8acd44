/*
 * Decides whether a component's log line reaches the engine log. A logger first checks its own
 * switch, then asks the shared settings whether its tag is listed, and only then passes the
 * message on at info, warning or error level. The settings come from a cached asset, from the
 * asset database on a cache miss, or from built-in defaults when neither gives one.
 */
#include "analytics/InternalLogger.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <algorithm>

namespace {

engine::Ref<InternalLoggerSetting>& Cached() {
    static engine::Ref<InternalLoggerSetting> cached;
    return cached;
}

const InternalLoggerSetting& Defaults() {
    static const InternalLoggerSetting defaults;
    return defaults;
}

} // namespace

const InternalLoggerSetting& InternalLoggerSetting::Instance() {
    static bool warnedMissing = false;
    if (const InternalLoggerSetting* cached = Cached().Get())
        return *cached;
    const engine::AssetDatabase* assets = engine::AssetDatabase::Current();
    if (InternalLoggerSetting* loaded =
            assets ? assets->LoadResource<InternalLoggerSetting>(kResourcePath) : nullptr) {
        // The cache is filled only on success, so a missing asset is looked up again on the next
        // call and one that appears later is picked up.
        Cached() = loaded;
        warnedMissing = false;
        return *loaded;
    }
    if (!warnedMissing) {
        engine::Log::Warning("InternalLoggerSetting: no asset at resource path '" +
                             std::string(kResourcePath) + "'; loggers use the default settings");
        warnedMissing = true;
    }
    return Defaults();
}

// Compares whole tags, case included: with the list holding "default", the tag "Default" is not
// enabled. An empty list enables nothing.
bool InternalLoggerSetting::IsTagEnabled(std::string_view tag) const {
    return std::find(EnabledTags.begin(), EnabledTags.end(), tag) != EnabledTags.end();
}

void InternalLoggerSetting::Reflect(engine::TypeBuilder<InternalLoggerSetting>& t) {
    t.Field("EnabledTags", &InternalLoggerSetting::EnabledTags);
}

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

void InternalLogger::Reflect(engine::TypeBuilder<InternalLogger>& t) {
    t.Field("enableLogger", &InternalLogger::enableLogger).Field("tag", &InternalLogger::tag);
}

} // namespace Tessmark
