/*
 * Writes small content folders to a temporary directory, loads them, and checks which assets exist
 * afterwards and which exact lines were logged. A test writes its files through the fixture, calls
 * Load, then looks at the database and at the returned report or a log capture. The folder and the
 * fixture's database are new for each test, but types, tags and layers go into process-wide
 * registries. The last test instead gives a database its own type registry, to see how project
 * sections reach their readers.
 */
#include "ContentTestTypes.h"
#include "engine/core/Tags.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using engine::Json;
using test::Note;

// With next left out, m_Next is written as an explicit null. The tests count on that loading
// without a report line, since good.json is written this way beside each bad file.
Json NoteFile(const std::string& id, int value, const Json& next = nullptr) {
    return {{"format", "plumbrook.asset"},
            {"version", 1},
            {"type", "TestNote"},
            {"id", id},
            {"fields", {{"m_Value", value}, {"m_Next", next}}}};
}

class AssetDatabaseTest : public ::testing::Test {
protected:
    // Google Test calls this once per suite, and BadFileTest inherits it as a suite of its own, so
    // the same type names are registered more than once in one process. Registration has to
    // tolerate that.
    static void SetUpTestSuite() { test::RegisterContentTestTypes(); }

    void Write(const std::string& relative, const Json& document) {
        test::WriteFile(dir.Path() / relative, document);
    }
    // Takes text as it stands, so a test can write something that is not valid JSON. Callers pass
    // a std::string, because a bare literal converts equally well to Json and to std::string and
    // the call would be ambiguous.
    void Write(const std::string& relative, const std::string& text) {
        test::WriteFile(dir.Path() / relative, text);
    }
    engine::ContentReport Load() { return database.LoadDirectory(dir.Path()); }

    // Declared before the database, so the folder object is destroyed after it.
    test::TempDir dir{"asset-database"};
    engine::AssetDatabase database;
};

TEST_F(AssetDatabaseTest, EveryAssetReadsItsFieldsBeforeAnyOnAfterLoad) {
    // The two notes refer to each other, so whichever file is read first names an asset that has
    // not been read yet. The second file sits in a subfolder, and the count of 2 shows that
    // subfolders are searched.
    Write("a.json", NoteFile("a", 1, "b"));
    Write("sub/b.json", NoteFile("b", 2, "a"));
    engine::ContentReport report = Load();
    EXPECT_EQ(report.files, 2u);
    EXPECT_TRUE(report.errors.empty());
    Note* a = database.Find<Note>("a");
    Note* b = database.Find<Note>("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->m_Next.Get(), b);
    // Had a's OnAfterLoad run as soon as a was read, it would have stored -1 for an unresolved
    // reference or 0 for a note without its fields. Seeing 2 needs b's fields to be in place
    // first.
    EXPECT_EQ(a->seenNextValue, 2) << "b was read before a finished loading";
    EXPECT_EQ(b->seenNextValue, 1);
    EXPECT_EQ(a->name(), "a");
}

// One row of the table below: text becomes bad.json and line is the exact report. Where the
// header, id or type is unusable, or a template has no root, loaded is false. Where only a member
// or field of a known type is wrong, the asset stays and loaded is true.
struct BadFile {
    const char* name;
    std::string text;
    std::string line; // the one report line
    bool loaded;      // whether the asset is there nevertheless
};

class BadFileTest : public AssetDatabaseTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, IsOneLineNamingTheFileAndTheRestLoads) {
    Write("good.json", NoteFile("good", 5));
    Write("bad.json", GetParam().text);
    engine::LogCapture log;
    engine::ContentReport report = Load();
    // Whole lists are compared, so a second line about the same fault, or a stray one about
    // good.json, fails the test. The log and the report must carry the same text.
    EXPECT_EQ(test::TextsOf(log), std::vector<std::string>{GetParam().line});
    EXPECT_EQ(report.errors, std::vector<std::string>{GetParam().line});
    ASSERT_NE(database.Find<Note>("good"), nullptr);
    EXPECT_EQ(database.Find<Note>("good")->m_Value, 5);
    // Asked for without a type, since one row is a template and not a Note.
    EXPECT_EQ(database.Find("bad") != nullptr, GetParam().loaded);
}

// Members are pasted in after the header, so they must be comma-separated without outer braces:
// passing "id": "bad" gives an object with format, version and id.
std::string Asset(const std::string& members) {
    return R"({"format": "plumbrook.asset", "version": 1, )" + members + "}";
}

// The row's name becomes the test name's suffix, so it must be unique and hold only letters,
// digits or underscores. TooDeep opens 100 brackets against a limit of 64, and closes them, so
// that depth is its only fault. VersionAsText shows that "1" is not taken for the number 1.
// TestPart is a registered type, but a component, so it is as unknown as Nope when an asset is
// wanted.
INSTANTIATE_TEST_SUITE_P(
    , BadFileTest,
    ::testing::Values(
        BadFile{"NotJson", "{\"format\": ", "bad.json: not valid JSON", false},
        BadFile{"TooDeep", std::string(100, '[') + std::string(100, ']'),
                "bad.json: nesting deeper than 64 levels", false},
        BadFile{"NoFormat", "[1, 2]", "bad.json: not a content file (no \"format\")", false},
        BadFile{"NewerVersion",
                R"({"format": "plumbrook.asset", "version": 2, "id": "bad", "type": "TestNote"})",
                "bad.json: unsupported version (expected 1)", false},
        BadFile{"VersionAsText",
                R"({"format": "plumbrook.asset", "version": "1", "id": "bad", "type": "TestNote"})",
                "bad.json: unsupported version (expected 1)", false},
        BadFile{"UnknownFormat", R"({"format": "plumbrook.widget", "version": 1})",
                "bad.json: unknown format 'plumbrook.widget'", false},
        BadFile{"NoId", Asset(R"("type": "TestNote")"), "bad.json: missing \"id\"", false},
        BadFile{"UnknownType", Asset(R"("id": "bad", "type": "Nope")"), "bad.json: unknown asset type 'Nope'",
                false},
        BadFile{"ComponentType", Asset(R"("id": "bad", "type": "TestPart")"),
                "bad.json: unknown asset type 'TestPart'", false},
        BadFile{"ResourceNotText", Asset(R"("id": "bad", "type": "TestNote", "resource": 5)"),
                "bad.json: resource: expected a text, found the number 5", true},
        BadFile{"MisspeltMember", Asset(R"("id": "bad", "type": "TestNote", "feilds": {})"),
                "bad.json: feilds: unknown member 'feilds'", true},
        BadFile{"UnknownField", Asset(R"("id": "bad", "type": "TestNote", "fields": {"m_Nope": 1})"),
                "bad.json: fields.m_Nope: unknown field 'm_Nope' on TestNote", true},
        BadFile{"BrokenReference", Asset(R"("id": "bad", "type": "TestNote", "fields": {"m_Next": "ghost"})"),
                "bad.json: fields.m_Next: broken reference 'ghost'", true},
        BadFile{"TemplateWithoutRoot", R"({"format": "plumbrook.template", "version": 1, "id": "bad"})",
                "bad.json: template has no \"root\" object", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetDatabaseTest, SecondFileWithAnIdIsReportedAndTheFirstKept) {
    Write("a.json", NoteFile("same", 1));
    Write("b.json", NoteFile("same", 2));
    engine::LogCapture log;
    Load();
    // This holds only if a.json is read before b.json, so loading must go by a fixed file order.
    EXPECT_EQ(test::TextsOf(log), std::vector<std::string>{"b.json: id 'same' is already used by a.json"});
    EXPECT_EQ(database.Find<Note>("same")->m_Value, 1);
}

TEST_F(AssetDatabaseTest, ResourcesAreFoundByPathAndType) {
    Json first = NoteFile("first", 1);
    first["resource"] = "notes/first";
    Json clash = NoteFile("clash", 2);
    clash["resource"] = "notes/first";
    Write("a.json", first);
    Write("b.json", clash);
    engine::LogCapture log;
    Load();
    EXPECT_EQ(test::TextsOf(log),
              std::vector<std::string>{"b.json: resource: 'notes/first' is already used by a.json"});
    EXPECT_EQ(database.LoadResource<Note>("notes/first"), database.Find<Note>("first"));
    // The path exists but names a Note, so asking for another type gives null and not a wrongly
    // typed pointer.
    EXPECT_EQ(database.LoadResource<engine::Template>("notes/first"), nullptr);
    EXPECT_EQ(database.LoadResource<Note>("notes/none"), nullptr);

    // An asset made in code can be found by its resource path at once, with no further load.
    Note& made = database.Create<Note>("made", "notes/made");
    EXPECT_EQ(database.LoadResource<Note>("notes/made"), &made);
    EXPECT_EQ(made.seenNextValue, -1) << "OnAfterLoad ran for the asset made in code";
}

TEST_F(AssetDatabaseTest, ProjectFileAddsTagsAndLayersAndReportsBadEntries) {
    Write("project.json", std::string(R"({"format": "plumbrook.project", "version": 1,
                              "tags": ["TestTagFromProject", 3],
                              "layers": {"29": "TestLayer29", "x": "Broken", "0": "NotDefault"}})"));
    engine::LogCapture log;
    Load();
    EXPECT_TRUE(engine::TagRegistry::Global().Contains("TestTagFromProject"));
    EXPECT_EQ(engine::LayerRegistry::Global().NameToLayer("TestLayer29"), 29);
    // Bad entries are skipped one by one, so TestLayer29 is still defined. The layer lines come in
    // key order, 0 before x, although the file has x first.
    EXPECT_EQ(test::TextsOf(log),
              (std::vector<std::string>{"project.json: tags[1]: expected a text, found the number 3",
                                        "project.json: layers.0: cannot define layer 0",
                                        "project.json: layers.x: cannot define layer x"}));
    EXPECT_EQ(engine::LayerRegistry::Global().LayerToName(0), "Default");
}

// The module that owns a section registers its reader; content reads it after the layers.
TEST_F(AssetDatabaseTest, ProjectSectionsGoToTheReaderTheirModuleRegistered) {
    Write("project.json", std::string(R"({"format": "plumbrook.project", "version": 1,
                              "layers": {"28": "TestLayer28"}, "testSection": {"layer": "TestLayer28"},
                              "unclaimedSection": 1})"));
    engine::TypeRegistry types;
    std::vector<std::string> read;
    // Registered twice under one name: the later reader wins, so "replaced" must never show up in
    // the list.
    types.RegisterProjectSection("testSection",
                                 [&](const Json&, const auto&) { read.push_back("replaced"); });
    types.RegisterProjectSection("testSection", [&](const Json& section, const auto& fail) {
        // The layer number is looked up inside the reader. It gives 28 only because the layers of
        // the same file were defined before the section was handed over.
        read.push_back("layer " + std::to_string(engine::LayerRegistry::Global().NameToLayer(
                                      section["layer"].get<std::string>())));
        fail("testSection: cannot use it");
    });
    types.RegisterProjectSection("absentSection",
                                 [&](const Json&, const auto&) { read.push_back("absent"); });
    engine::AssetDatabase assets(types);
    engine::LogCapture log;
    const engine::ContentReport report = assets.LoadDirectory(dir.Path());
    // A single entry also shows that the reader of a section the file lacks is not called. The
    // section nobody reads is passed over without a log line, as the next check shows.
    EXPECT_EQ(read, std::vector<std::string>{"layer 28"});
    EXPECT_EQ(test::TextsOf(log), std::vector<std::string>{"project.json: testSection: cannot use it"});
    EXPECT_EQ(report.errors, test::TextsOf(log));
}

} // namespace
