// Files that are not content JSON become assets through the loader registered for their extension.

#include "ContentTestTypes.h"
#include "engine/content/AssetDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class ShaderSource : public engine::FileAsset {
public:
    std::string text;
};

// Returns null on failure, with the reason in problem. The database puts that reason at the end of
// its report line, after the file and the registered kind.
std::unique_ptr<engine::FileAsset> LoadShader(const std::filesystem::path& file, std::string& problem) {
    auto shader = std::make_unique<ShaderSource>();
    if (!engine::ReadFileBytes(file, shader->text, problem))
        return nullptr;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test; a comment above the #version line would be refused.
    if (shader->text.rfind("#version", 0) != 0) {
        problem = "no #version line";
        return nullptr;
    }
    return shader;
}

class AssetLoaderTest : public ::testing::Test {
protected:
    // Registered in capitals, yet the test's .frag and .Frag files must both reach it: extensions
    // are matched without regard to case.
    AssetLoaderTest() { loaders.Register(".FRAG", "Shader", &LoadShader); }
    engine::ContentReport Load() { return database.LoadDirectory(dir.Path(), true); }

    test::TempDir dir{"asset-loaders"};
    // Declared before the database, which is constructed with it.
    engine::AssetLoaderRegistry loaders;
    engine::AssetDatabase database{engine::TypeRegistry::Global(), loaders};
};

TEST_F(AssetLoaderTest, NonJsonFileIsFoundByPathAndByNameAndABadOneIsOneLine) {
    test::WriteFile(dir.Path() / "shaders/lit.frag", std::string("#version 330\nvoid main() {}\n"));
    test::WriteFile(dir.Path() / "shaders/other/lit.frag", std::string("#version 330\n"));
    test::WriteFile(dir.Path() / "shaders/broken.Frag", std::string("void main() {}\n"));
    test::WriteFile(dir.Path() / "notes.txt", std::string("no loader reads this"));
    const engine::ContentReport report = Load();

    // The broken shader counts as a file, because a loader was tried on it; the .txt file has none
    // and isn't counted or reported.
    EXPECT_EQ(report.files, 3u) << "files without a loader are not content";
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0], "shaders/broken.Frag: Shader not loaded: no #version line");
    // A bare file name may fit several files, here two, while the full relative path used below
    // picks exactly one.
    ShaderSource* byName = database.FindFile<ShaderSource>("lit.frag");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->path(), "shaders/lit.frag") << "the first in path order";
    EXPECT_EQ(byName->text, "#version 330\nvoid main() {}\n");
    EXPECT_EQ(database.Find<ShaderSource>("shaders/other/lit.frag")->text, "#version 330\n");
    // The relative path serves as id and as resource path, and both lead to the same object.
    EXPECT_EQ(database.LoadResource<ShaderSource>("shaders/lit.frag"), byName);
    // A file its loader refused leaves no asset behind, not even an empty one.
    EXPECT_EQ(database.FindFile("broken.Frag"), nullptr);
}

} // namespace
