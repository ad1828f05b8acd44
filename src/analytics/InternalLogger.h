#pragma once
// A switchable log channel that a component embeds as a field, and the game-wide settings it obeys.
// A line reaches the engine's log only while enableLogger is on and tag is one of
// InternalLoggerSetting's EnabledTags (exact match). A switched-off logger never looks at the
// settings.

#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"

#include <string>
#include <string_view>
#include <vector>

// The game-wide list of logger tags that may write, one asset at the resource path kResourcePath.
class InternalLoggerSetting : public engine::Asset {
public:
    static constexpr std::string_view kResourcePath = "Tessmark/InternalLoggerSetting";

    std::vector<std::string> EnabledTags{"default"};

    // The settings asset of the current asset database, cached while it lives. When there is none,
    // default settings are used and one warning is logged (again only after an asset was found).
    static const InternalLoggerSetting& Instance();

    bool IsTagEnabled(std::string_view tag) const;

    static void Reflect(engine::TypeBuilder<InternalLoggerSetting>& t);
};

namespace Tessmark {

struct InternalLogger {
    bool enableLogger = false;
    std::string tag = "default";

    bool IsEnabled() const { return enableLogger; }
    bool IsLogEnabled() const;
    void Log(std::string_view msg) const;
    void LogWarning(std::string_view msg) const;
    void LogError(std::string_view msg) const;

    static void Reflect(engine::TypeBuilder<InternalLogger>& t);
};

} // namespace Tessmark
