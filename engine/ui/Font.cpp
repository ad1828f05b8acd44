/*
 * Turns a TrueType file into a growing atlas of signed-distance glyphs and hands out their
 * metrics. OnAfterLoad finds the file with Locate and passes it to LoadFile, which resets the
 * packing state and rasterises codepoints 32 to 126. GetGlyph then returns stored glyphs and sends
 * an unknown codepoint to Rasterise. LoadFile and Rasterise share the pen, the row height and the
 * atlas size, so a load must succeed before a glyph can be rasterised.
 */
#include "engine/ui/Font.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/UIChanges.h"

#include <algorithm>
#include <fstream>
#include <stb_truetype.h>

namespace engine {

namespace {
constexpr const char* kStandardFontFolder = "/usr/share/fonts";
// The atlas starts at 512 and doubles, so it can grow twice: 512, 1024, 2048.
constexpr int kMaxAtlasSize = 2048;
} // namespace

// stbtt_fontinfo keeps a pointer into the bytes it was initialised with, so m_fileData must stay
// unchanged for as long as m_info exists.
struct Font::Info {
    stbtt_fontinfo font;
};

// Defined here because Info is incomplete in the header, and unique_ptr needs the complete type to
// delete it.
Font::Font() = default;
Font::~Font() = default;

void Font::Reflect(TypeBuilder<Font>& t) {
    t.Field("m_File", &Font::m_File).Field("m_SearchFolders", &Font::m_SearchFolders);
}

std::filesystem::path Font::Locate(const std::string& fileName, const std::filesystem::path& baseFolder,
                                   const std::vector<std::string>& searchFolders) {
    std::error_code ec;
    if (!baseFolder.empty() && std::filesystem::is_regular_file(baseFolder / fileName, ec))
        return baseFolder / fileName;
    for (const std::string& folder : searchFolders)
        if (std::filesystem::is_regular_file(std::filesystem::path(folder) / fileName, ec))
            return std::filesystem::path(folder) / fileName;
    // The last resort compares only the final path component, so a folder written in fileName no
    // longer counts. Directory order is unspecified: among several files of that name, whichever
    // comes first wins.
    const std::filesystem::path name = std::filesystem::path(fileName).filename();
    for (auto it = std::filesystem::recursive_directory_iterator(kStandardFontFolder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == name && it->is_regular_file(ec))
            return it->path();
    return {};
}

void Font::OnAfterLoad() {
    // Stays empty when no database is current or no entry with a file holds this font; Locate then
    // skips the folder beside the asset.
    std::filesystem::path base;
    if (const AssetDatabase* db = AssetDatabase::Current())
        for (const auto& entry : db->entries())
            if (entry->asset.get() == this && !entry->file.empty())
                base = entry->file.parent_path();
    const std::filesystem::path file = Locate(m_File, base, m_SearchFolders);
    if (file.empty()) {
        Log::Error("font \"" + contentId() + "\": cannot find \"" + m_File +
                   "\" beside the asset, in its search folders or under " + kStandardFontFolder +
                   " (install fonts-dejavu-core); its texts stay empty");
        return;
    }
    LoadFile(file);
}

bool Font::LoadFile(const std::filesystem::path& file) {
    // Dropped first because it points into m_fileData, which is replaced next. It also leaves the
    // font invalid if this load fails.
    m_info.reset();
    std::ifstream in(file, std::ios::binary);
    m_fileData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto info = std::make_unique<Info>();
    if (m_fileData.empty() ||
        !stbtt_InitFont(&info->font, m_fileData.data(), stbtt_GetFontOffsetForIndex(m_fileData.data(), 0))) {
        Log::Error(file.string() + ": not a readable TrueType font; its texts stay empty");
        m_fileData.clear();
        return false;
    }
    m_info = std::move(info);
    // The scale makes ascent minus descent equal kBaseSize. With ascent 1600 and descent -400 in
    // font units it is 32 / 2000 = 0.016, giving 25.6 and -6.4 pixels.
    m_scale = stbtt_ScaleForPixelHeight(&m_info->font, kBaseSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&m_info->font, &ascent, &descent, &gap);
    m_ascent = static_cast<float>(ascent) * m_scale;
    m_descent = static_cast<float>(descent) * m_scale;
    m_lineGap = static_cast<float>(gap) * m_scale;
    m_atlasSize = 512;
    m_atlas.assign(static_cast<size_t>(m_atlasSize * m_atlasSize), 0);
    // Starting at 1 and stepping one texel past each glyph keeps an empty texel between neighbours
    // and along the border.
    m_penX = m_penY = 1;
    m_rowHeight = 0;
    m_ascii.assign(128, Glyph{});
    // Pointers to these glyphs do not survive a reload.
    m_others.clear();
    for (uint32_t c = 32; c < 127; ++c)
        Rasterise(c);
    ++m_atlasVersion;
    NoteUIChange();
    return true;
}

// Needs m_info. The glyph is stored even when it has no texels, so a blank or unplaceable
// character is not rasterised again at the next request.
const Glyph* Font::Rasterise(uint32_t codepoint) {
    Glyph g;
    g.codepoint = codepoint;
    g.index = stbtt_FindGlyphIndex(&m_info->font, static_cast<int>(codepoint));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&m_info->font, g.index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * m_scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // With a spread of 4 the value drops by 32 per texel: 128 on the outline, 64 two texels
    // outside, 0 at four. The result is null for a glyph without an outline, such as a space,
    // which keeps its advance and a zero size.
    unsigned char* sdf = stbtt_GetGlyphSDF(&m_info->font, m_scale, g.index, kSdfSpread, 128,
                                           128.0f / kSdfSpread, &w, &h, &xoff, &yoff);
    if (sdf) {
        // Start a new row when the glyph and its gap do not fit. At size 512, a pen at 490 and a
        // width of 24 need 515, so the pen returns to 1, below the tallest glyph of the row.
        if (m_penX + w + 1 > m_atlasSize) {
            m_penX = 1;
            m_penY += m_rowHeight + 1;
            m_rowHeight = 0;
        }
        if (m_penY + h + 1 > m_atlasSize && m_atlasSize < kMaxAtlasSize) {
            // Doubling keeps every texel where it was; only the coordinates of earlier glyphs shrink.
            const int old = m_atlasSize;
            m_atlasSize *= 2;
            std::vector<uint8_t> grown(static_cast<size_t>(m_atlasSize * m_atlasSize), 0);
            for (int y = 0; y < old; ++y)
                std::copy_n(m_atlas.begin() + y * old, old, grown.begin() + y * m_atlasSize);
            m_atlas = std::move(grown);
            // From 512 to 1024 this is 0.5: a glyph edge at texel 128 goes from 0.25 to 0.125. The
            // new glyph is not stored yet, so it takes its coordinates from the new size below.
            const float shrink = static_cast<float>(old) / static_cast<float>(m_atlasSize);
            auto rescale = [shrink](Glyph& other) {
                other.uvMin *= shrink;
                other.uvMax *= shrink;
            };
            std::for_each(m_ascii.begin(), m_ascii.end(), rescale);
            std::for_each(m_others.begin(), m_others.end(), rescale);
        }
        if (m_penY + h + 1 <= m_atlasSize) {
            for (int y = 0; y < h; ++y)
                std::copy_n(sdf + y * w, w, m_atlas.begin() + (m_penY + y) * m_atlasSize + m_penX);
            const float size = static_cast<float>(m_atlasSize);
            g.uvMin = {static_cast<float>(m_penX) / size, static_cast<float>(m_penY) / size};
            g.uvMax = {static_cast<float>(m_penX + w) / size, static_cast<float>(m_penY + h) / size};
            // stb measures yoff downward from the baseline to the top of the bitmap. With yoff -24
            // and h 30 the bottom lies 6 below the baseline, so the offset is -6.
            g.offset = {static_cast<float>(xoff), -static_cast<float>(yoff + h)};
            g.size = {static_cast<float>(w), static_cast<float>(h)};
            m_penX += w + 1;
            m_rowHeight = std::max(m_rowHeight, h);
            // Texts laid out before it may have shrunk coordinates now (a grown atlas).
            ++m_atlasVersion;
            NoteUIChange();
        } else {
            Log::Warning("font \"" + contentId() + "\": the glyph atlas is full; character " +
                         std::to_string(codepoint) + " is drawn blank");
        }
        stbtt_FreeSDF(sdf, nullptr);
    }
    if (codepoint < 128) {
        m_ascii[codepoint] = g;
        return &m_ascii[codepoint];
    }
    m_others.push_back(g);
    return &m_others.back();
}

const Glyph* Font::GetGlyph(uint32_t codepoint) {
    // This check also keeps Rasterise from running without a loaded font.
    if (!m_info || codepoint < 32 || codepoint == 127)
        return nullptr;
    if (codepoint < 128)
        return &m_ascii[codepoint];
    for (const Glyph& g : m_others)
        if (g.codepoint == codepoint)
            return &g;
    return Rasterise(codepoint);
}

// Glyph indices belong to one font, so both glyphs must come from this one. The result is in
// base-size pixels, like the advance.
float Font::Kerning(const Glyph& left, const Glyph& right) const {
    return m_info ? static_cast<float>(stbtt_GetGlyphKernAdvance(&m_info->font, left.index, right.index)) *
                        m_scale
                  : 0.0f;
}

Font& DefaultFont() {
    // The initialiser runs once, on the first call. If the file is missing, the font stays invalid
    // for the rest of the run and GetGlyph returns null.
    static const std::unique_ptr<Font> font = [] {
        auto f = std::make_unique<Font>();
        const std::filesystem::path file =
            Font::Locate("DejaVuSans.ttf", {}, {"/usr/share/fonts/truetype/dejavu"});
        if (file.empty())
            Log::Error("DejaVuSans.ttf not found under /usr/share/fonts (install fonts-dejavu-core); texts "
                       "stay empty");
        else
            f->LoadFile(file);
        return f;
    }();
    return *font;
}

} // namespace engine
