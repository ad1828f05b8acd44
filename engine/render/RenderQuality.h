#pragma once
// Quality levels of the renderer. On a software rasteriser the pixel work is the limit, so the
// default level is chosen to hold 30 frames per second at 1280x720 on two CPU threads; a machine
// with a GPU can turn everything up. Levels come from content (a RenderQualitySettings asset) and
// can be overridden on the command line:
//   --quality=Low|Medium|High|Ultra  --aa=off|fxaa|msaa2|msaa4  --shadow-size=N (0 = no shadows)
//   --shadow-taps=1|4|9|16  --render-scale=0.5..1

#include "engine/content/Asset.h"
#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AntiAliasing : uint8_t { Off, FXAA, MSAA2, MSAA4 };

template <> struct EnumNames<AntiAliasing> {
    static constexpr std::pair<AntiAliasing, std::string_view> values[] = {{AntiAliasing::Off, "off"},
                                                                           {AntiAliasing::FXAA, "fxaa"},
                                                                           {AntiAliasing::MSAA2, "msaa2"},
                                                                           {AntiAliasing::MSAA4, "msaa4"}};
};

struct RenderQuality {
    std::string name = "Medium";
    AntiAliasing antiAliasing = AntiAliasing::Off;
    int shadowMapSize = 1024;
    int shadowFilterTaps = 1;
    float renderScale = 1.0f;

    int msaaSamples() const;
    // The named level, or nothing for an unknown name.
    static std::optional<RenderQuality> Level(std::string_view levelName);
    static const std::vector<RenderQuality>& Levels();
    static RenderQuality Default();
    // Applies recognised options; each bad value is one log line and leaves the setting as it was.
    void ApplyArguments(int argc, const char* const* argv);
    // Clamps everything into supported values.
    void Sanitize();

    static void Reflect(TypeBuilder<RenderQuality>& t);
};

// Content's choice of level and overrides: {"type": "RenderQualitySettings", "fields": {"level": "High"}}.
class RenderQualitySettings : public Asset {
public:
    std::string level = "Medium";
    RenderQuality Resolve() const;
    static void Reflect(TypeBuilder<RenderQualitySettings>& t);
};

} // namespace engine
