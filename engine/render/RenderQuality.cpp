/*
 * Holds the fixed table of quality presets and turns content data and command-line text into
 * values the renderer can use. A preset is looked up by name in Levels(); content goes through
 * Resolve(), which falls back to the default preset with a log line. ApplyArguments() then edits a
 * RenderQuality in place, option by option in the order given, and ends with Sanitize(), which
 * brings sizes, taps and scale into range.
 */
#include "engine/render/RenderQuality.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <charconv>

namespace engine {

void RenderQuality::Reflect(TypeBuilder<RenderQuality>& t) {
    t.Field("name", &RenderQuality::name)
        .Field("antiAliasing", &RenderQuality::antiAliasing)
        .Field("shadowMapSize", &RenderQuality::shadowMapSize)
        .Field("shadowFilterTaps", &RenderQuality::shadowFilterTaps)
        .Field("renderScale", &RenderQuality::renderScale);
}

void RenderQualitySettings::Reflect(TypeBuilder<RenderQualitySettings>& t) {
    t.Field("level", &RenderQualitySettings::level);
}

RenderQuality RenderQualitySettings::Resolve() const {
    if (auto found = RenderQuality::Level(level))
        return *found;
    Log::Error("RenderQualitySettings " + contentId() + ": unknown quality level '" + level + "', using " +
               RenderQuality::Default().name);
    return RenderQuality::Default();
}

// Zero stands for no multisampling, so FXAA gives 0 here just as Off does; callers must test
// antiAliasing to tell those two apart.
int RenderQuality::msaaSamples() const {
    return antiAliasing == AntiAliasing::MSAA4 ? 4 : antiAliasing == AntiAliasing::MSAA2 ? 2 : 0;
}

const std::vector<RenderQuality>& RenderQuality::Levels() {
    static const std::vector<RenderQuality> levels = {
        // Measured on llvmpipe with two threads, anti-aliasing and the shadow filter cost the most
        // pixels; the default level keeps a one-tap (hardware-filtered) shadow and no anti-aliasing.
        {"Low", AntiAliasing::Off, 0, 1, 1.0f},
        {"Medium", AntiAliasing::Off, 1024, 1, 1.0f},
        {"High", AntiAliasing::FXAA, 2048, 4, 1.0f},
        {"Ultra", AntiAliasing::MSAA4, 4096, 9, 1.0f},
    };
    return levels;
}

// Dereferences the lookup unchecked, so a level called "Medium" must stay in the Levels() table.
RenderQuality RenderQuality::Default() {
    return *Level("Medium");
}

std::optional<RenderQuality> RenderQuality::Level(std::string_view levelName) {
    for (const RenderQuality& level : Levels())
        if (level.name == levelName)
            return level;
    return std::nullopt;
}

void RenderQuality::Sanitize() {
    // Zero or less means no shadows and must not be raised to the minimum: -5 becomes 0, while 100
    // becomes 256 and 8192 becomes 4096.
    shadowMapSize = shadowMapSize <= 0 ? 0 : std::clamp(shadowMapSize, 256, 4096);
    const int taps[] = {1, 4, 9, 16};
    // Picks the listed tap count nearest to the requested one: for 12 the distances are 11, 8, 3
    // and 4, so 9 wins.
    shadowFilterTaps = *std::min_element(std::begin(taps), std::end(taps), [&](int a, int b) {
        return std::abs(a - shadowFilterTaps) < std::abs(b - shadowFilterTaps);
    });
    renderScale = std::clamp(renderScale, 0.25f, 1.0f);
}

namespace {
// Succeeds when the number uses up the whole text, so an empty value or "9x" is reported as bad.
template <class T> bool ParseNumber(std::string_view text, T& out) {
    auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}
} // namespace

void RenderQuality::ApplyArguments(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        size_t equals = arg.find('=');
        if (arg.rfind("--", 0) != 0 || equals == std::string_view::npos)
            continue;
        std::string_view key = arg.substr(2, equals - 2), value = arg.substr(equals + 1);
        bool ok = true;
        // A level replaces the whole struct, so the order of options matters: "--aa=fxaa
        // --quality=Low" ends with no anti-aliasing, the reverse order keeps FXAA.
        if (key == "quality") {
            auto level = Level(value);
            ok = level.has_value();
            if (ok)
                *this = *level;
        } else if (key == "aa") {
            auto aa = EnumFromName<AntiAliasing>(value);
            ok = aa.has_value();
            if (ok)
                antiAliasing = *aa;
        } else if (key == "shadow-size") {
            ok = ParseNumber(value, shadowMapSize);
        } else if (key == "shadow-taps") {
            ok = ParseNumber(value, shadowFilterTaps);
        } else if (key == "render-scale") {
            float scale = 1.0f;
            ok = ParseNumber(value, scale);
            if (ok)
                renderScale = scale;
        } else {
            // Unknown options are passed over without a log line.
            continue;
        }
        if (!ok)
            Log::Error("Command line: bad value in '" + std::string(arg) +
                       "', keeping the setting as it was");
    }
    Sanitize();
}

} // namespace engine
