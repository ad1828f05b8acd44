/*
 * Finds the game-wide logger settings and answers tag questions from them. Instance() tries the
 * cached reference, then the current asset database, then the defaults, so callers get a usable
 * object even with no database.
 */
#include "analytics/InternalLoggerSetting.h"

#include <algorithm>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace {

engine::Ref<InternalLoggerSetting>& Cached() {
    static engine::Ref<InternalLoggerSetting> cached;
    return cached;
}

// Built once from the member initialisers, so without an asset only the tag "default" is enabled.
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
    if (InternalLoggerSetting* loaded = assets ? assets->LoadResource<InternalLoggerSetting>(kResourcePath) : nullptr) {
        Cached() = loaded;
        // Re-arms the warning, so a loss of the asset after this is reported once more.
        warnedMissing = false;
        return *loaded;
    }
    if (!warnedMissing) {
        engine::Log::Warning("InternalLoggerSetting: no asset at resource path '" + std::string(kResourcePath) +
                             "'; loggers use the default settings");
        warnedMissing = true;
    }
    return Defaults();
}

bool InternalLoggerSetting::IsTagEnabled(std::string_view tag) const {
    return std::find(EnabledTags.begin(), EnabledTags.end(), tag) != EnabledTags.end();
}
