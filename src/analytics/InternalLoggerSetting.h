#pragma once
// The game-wide list of logger tags that may write (see InternalLogger), one asset at the resource
// path kResourcePath.

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/TypeRegistry.h"

class InternalLoggerSetting : public engine::Asset {
public:
    static constexpr std::string_view kResourcePath = "Tessmark/InternalLoggerSetting";

    std::vector<std::string> EnabledTags{"default"};

    // The settings asset of the current asset database, cached while it lives. When there is none,
    // default settings are used and one warning is logged (again only after an asset was found).
    static const InternalLoggerSetting& Instance();

    bool IsTagEnabled(std::string_view tag) const;

    static void Reflect(engine::TypeBuilder<InternalLoggerSetting>& t) {
        t.Field("EnabledTags", &InternalLoggerSetting::EnabledTags);
    }
};
