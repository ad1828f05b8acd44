#pragma once
// A TrueType font rasterised into a glyph atlas of signed distances (one byte per texel, 128 on
// the outline of the glyph, falling by 128/kSdfSpread per texel outward), so one atlas draws any
// size crisply and gives outlines for free. Printable ASCII is rasterised at load; any other
// character when it is first laid out (the atlas version changes then; that is the only time the
// font allocates).
//
// Content: {"m_File": "DejaVuSans.ttf", "m_SearchFolders": ["/usr/share/fonts/truetype/dejavu"]}.
// The file is looked for beside the asset, then in each search folder, then anywhere under the
// standard font folder /usr/share/fonts. A font that cannot be found or read is one log line; it
// then lays out nothing.

#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Glyph {
    uint32_t codepoint = 0;
    int index = 0;          // the font's glyph index (0 = missing glyph)
    float advance = 0.0f;   // at the base size, pixels
    glm::vec2 offset{0.0f}; // bottom-left corner of the quad from the pen, y up, base-size pixels
    glm::vec2 size{0.0f};   // quad size, base-size pixels (0 for blanks)
    glm::vec2 uvMin{0.0f};  // atlas coordinates 0..1, v down (row 0 is the first atlas row)
    glm::vec2 uvMax{0.0f};
};

class Font : public Asset {
public:
    static constexpr float kBaseSize = 32.0f; // pixel height the atlas is rasterised at
    static constexpr int kSdfSpread = 4;      // texels of distance around each glyph

    Font();
    ~Font() override;

    bool valid() const { return m_info != nullptr; }
    // Line metrics at the base size, pixels: ascent up (positive), descent down (negative).
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }
    float lineGap() const { return m_lineGap; }
    // The glyph of a character; rasterised into the atlas on first use. Missing characters give the
    // font's missing-glyph box. Null for an invalid font and for control characters.
    const Glyph* GetGlyph(uint32_t codepoint);
    float Kerning(const Glyph& left, const Glyph& right) const;

    int atlasSize() const { return m_atlasSize; }
    const std::vector<uint8_t>& atlas() const { return m_atlas; }
    // Bumped whenever texels are added, so a renderer knows to upload the atlas again.
    uint32_t atlasVersion() const { return m_atlasVersion; }

    void OnAfterLoad() override;
    bool LoadFile(const std::filesystem::path& file);
    // Where a font file would be found: beside baseFolder, in searchFolders, under /usr/share/fonts.
    static std::filesystem::path Locate(const std::string& fileName, const std::filesystem::path& baseFolder,
                                        const std::vector<std::string>& searchFolders);

    static void Reflect(TypeBuilder<Font>& t);

private:
    struct Info;
    const Glyph* Rasterise(uint32_t codepoint);

    std::string m_File = "DejaVuSans.ttf";
    std::vector<std::string> m_SearchFolders;
    std::vector<uint8_t> m_fileData;
    std::unique_ptr<Info> m_info;
    std::vector<Glyph> m_ascii; // codepoints 0..127, index 0 unset
    std::deque<Glyph> m_others; // stable addresses: layouts hold glyph pointers while new ones are made
    std::vector<uint8_t> m_atlas;
    int m_atlasSize = 512;
    int m_penX = 1, m_penY = 1, m_rowHeight = 0;
    uint32_t m_atlasVersion = 0;
    float m_scale = 0.0f;
    float m_ascent = 0.0f, m_descent = 0.0f, m_lineGap = 0.0f;
};

// The DejaVu Sans font of the standard Debian font folder, loaded once; for code and tests that
// run without content. Invalid (and logged) where the font is not installed.
Font& DefaultFont();

} // namespace engine
