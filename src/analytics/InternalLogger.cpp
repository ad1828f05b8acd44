/*
 * Decides whether a component's log line reaches the engine log. Each logging call asks
 * IsLogEnabled, which tests the logger's own switch and then looks for its tag in the settings
 * from Instance. Those are the cached asset, a fresh load or built-in defaults, so logging also
 * works without an asset database.
 */
#include "analytics/InternalLogger.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <algorithm>

namespace {

// The setting of the database it was looked up in: a run's database is its own.
struct CachedSetting {
    engine::Ref<InternalLoggerSetting> setting;
    // Only compared with the current database, never dereferenced.
    const engine::AssetDatabase* database = nullptr;
};
CachedSetting& Cached() {
    static CachedSetting cached;
    return cached;
}

// The defaults enable the tag "default", which is also a new logger's tag, so without an asset
// such a logger needs only enableLogger switched on.
const InternalLoggerSetting& Defaults() {
    static const InternalLoggerSetting defaults;
    return defaults;
}

} // namespace

const InternalLoggerSetting& InternalLoggerSetting::Instance() {
    static bool warnedMissing = false;
    const engine::AssetDatabase* assets = engine::AssetDatabase::Current();
    CachedSetting& cached = Cached();
    // A live setting is not enough: after a change of database it is looked up again, even if the
    // old asset still exists.
    if (const InternalLoggerSetting* setting = cached.setting.Get(); setting && cached.database == assets)
        return *setting;
    if (InternalLoggerSetting* loaded =
            assets ? assets->LoadResource<InternalLoggerSetting>(kResourcePath) : nullptr) {
        cached = {loaded, assets};
        warnedMissing = false;
        return *loaded;
    }
    // A miss is not cached, so each later call tries the load again and can pick up an asset that
    // appears afterwards; the flag keeps those repeats from warning every time.
    if (!warnedMissing) {
        engine::Log::Warning("InternalLoggerSetting: no asset at resource path '" +
                             std::string(kResourcePath) + "'; loggers use the default settings");
        warnedMissing = true;
    }
    return Defaults();
}

bool InternalLoggerSetting::IsTagEnabled(std::string_view tag) const {
    return std::find(EnabledTags.begin(), EnabledTags.end(), tag) != EnabledTags.end();
}

void InternalLoggerSetting::Reflect(engine::TypeBuilder<InternalLoggerSetting>& t) {
    t.Field("EnabledTags", &InternalLoggerSetting::EnabledTags);
}

namespace Tessmark {

bool InternalLogger::IsLogEnabled() const {
    // The switch is tested first, so a logger that is off causes neither a load nor the
    // missing-asset warning.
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
