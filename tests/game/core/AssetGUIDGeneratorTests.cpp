/*
 * Checks that generated asset ids are well formed, lower case and unique, and that the generator's
 * list of issued ids follows each request.
 */
#include "core/AssetGUIDGenerator.h"
#include "engine/storage/SaveFiles.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using IdleArcade::AssetGUIDGenerator;

TEST(AssetGUIDGeneratorTest, IdsAreWellFormedAndNeverRepeat) {
    AssetGUIDGenerator generator;
    std::vector<std::string> given;
    for (int i = 0; i < 200; ++i) {
        std::string id = generator.GenerateID("", true);
        EXPECT_TRUE(engine::IsWellFormedGuid(id)) << id;
        // Lowers a copy and compares it with the original, so any upper-case digit fails.
        EXPECT_EQ(id, [&] {
            std::string lower = id;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            return lower;
        }());
        // Counted before the id is added, so one match already means a repeat.
        EXPECT_EQ(std::count(given.begin(), given.end(), id), 0);
        given.push_back(id);
    }
    // The generator must hold the same ids in the order they were issued, and nothing else.
    EXPECT_EQ(generator.assetsGUID, given);
}

TEST(AssetGUIDGeneratorTest, RegeneratingReleasesTheOldIdAndNewKeepsIt) {
    AssetGUIDGenerator generator;
    std::string first = generator.GenerateID("", true);

    // With true the id passed in stays registered, so the list now holds two.
    std::string kept = generator.GenerateID(first, true);
    EXPECT_NE(std::find(generator.assetsGUID.begin(), generator.assetsGUID.end(), first),
              generator.assetsGUID.end());

    // With false the id passed in is released and a new one takes its place: the list holds first
    // and replaced, still two entries.
    std::string replaced = generator.GenerateID(kept, false);
    EXPECT_EQ(std::find(generator.assetsGUID.begin(), generator.assetsGUID.end(), kept),
              generator.assetsGUID.end());
    EXPECT_NE(replaced, kept);
    EXPECT_EQ(generator.assetsGUID.size(), 2u);

    generator.ClearAllGUIDs();
    EXPECT_TRUE(generator.assetsGUID.empty());
}

} // namespace
