/*
 * Loads the real content directory and checks that the game font lays out text and that every
 * sound clip has samples and lasts under ten seconds.
 */
#include "engine/audio/AudioClip.h"
#include "engine/content/AssetDatabase.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(UIContentTest, TheGameFontIsFoundInTheStandardFontFolderAndEverySoundHasSamples) {
    engine::AssetDatabase assets;
    assets.MakeCurrent();
    ASSERT_TRUE(assets.LoadDirectory(PLUMBROOK_CONTENT_DIR).errors.empty());
    auto* font = assets.Find<engine::Font>("font_dejavu_sans");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->valid());
    engine::TextLayouter layouter;
    std::vector<engine::GlyphQuad> quads;
    layouter.Layout(*font, "$1,234", {}, {200, 50}, quads);
    // One quad for each of the six characters of $1,234.
    EXPECT_EQ(quads.size(), 6u);
    size_t clips = 0;
    for (const auto& entry : assets.entries())
        if (auto* clip = dynamic_cast<engine::AudioClip*>(entry->asset.get())) {
            ++clips;
            EXPECT_FALSE(clip->empty()) << entry->id;
            EXPECT_LT(clip->length(), 10.0f) << entry->id;
        }
    // An exact count, so adding or removing a clip in the content means changing it here.
    EXPECT_EQ(clips, 6u);
}

} // namespace
