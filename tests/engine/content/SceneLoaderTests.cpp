/*
 * Builds scenes from JSON documents and templates and checks the objects, ids, references and log
 * lines that result. The fixture writes two templates and an asset to a temporary directory, loads
 * them into an AssetDatabase, and gives the tests a scene with a SceneLoader over both. Documents
 * go through LoadDocument or LoadFile, while templates are instantiated by a loader or, during
 * play, by engine::Instantiate. Content ids tie it together: an instance puts its own prefix
 * before the template's ids, and references are looked up inside the instance before the scene.
 * The last part covers templates that contain themselves or grow too large, and messages that
 * quote huge content.
 */
#include "ContentTestTypes.h"
#include "engine/content/SceneLoader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::Json;
using test::Part;

// Wraps a list of objects in the header that the loader insists on, so problem paths in the tests
// start at "objects[0]".
Json SceneOf(const Json& objects) {
    return {{"format", "plumbrook.scene"}, {"version", 1}, {"objects", objects}};
}

// A lamp whose parts point at each other.
const Json kLampTemplate = {
    {"format", "plumbrook.template"},
    {"version", 1},
    {"id", "lamp"},
    {"root",
     {{"id", "lamp"},
      {"components", {{{"type", "TestPart"}, {"fields", {{"m_Label", "lamp"}, {"m_Other", "bulb"}}}}}},
      {"children",
       {{{"id", "bulb"},
         {"position", {0, 1, 0}},
         {"components",
          {{{"type", "TestPart"},
            {"fields", {{"m_Label", "bulb"}, {"m_Door", "lamp"}, {"m_Note", "note"}}}}}}}}}}}};

// Spawned during play: points at a scene object by its scene id and holds a lamp of its own.
const Json kSconceTemplate = {
    {"format", "plumbrook.template"},
    {"version", 1},
    {"id", "sconce"},
    {"root",
     {{"id", "sconce"},
      {"components",
       {{{"type", "TestPart"}, {"fields", {{"m_Door", "hall"}, {"m_Other", "light/bulb:TestPart"}}}}}},
      {"children",
       {{{"template", "lamp"},
         {"id", "light"},
         {"overrides",
          {{{"target", "bulb"}, {"component", "TestPart"}, {"fields", {{"m_Label", "dim"}}}}}}}}}}}};

class SceneLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::RegisterContentTestTypes(); }
    // The files have to be on disk before LoadDirectory runs. The note asset is there because the
    // lamp's bulb refers to it; without it each lamp would log a broken reference.
    SceneLoaderTest() {
        test::WriteFile(dir.Path() / "lamp.json", kLampTemplate);
        test::WriteFile(dir.Path() / "sconce.json", kSconceTemplate);
        test::WriteFile(
            dir.Path() / "note.json",
            Json{{"format", "plumbrook.asset"}, {"version", 1}, {"type", "TestNote"}, {"id", "note"}});
        assets.LoadDirectory(dir.Path());
    }

    // Drops the result of LoadDocument, so tests that care about problems look at the log or at
    // loader.errors().
    engine::SceneLoader& Load(const Json& objects) {
        loader.LoadDocument(SceneOf(objects), "level.json");
        return loader;
    }
    // Throws when no part has the id, which fails the test with the id in the message instead of
    // handing back a null pointer. The id compared is that of the owning object, not of the
    // component.
    Part& PartOf(const std::string& contentId) {
        for (Part* part : Parts())
            if (part->gameObject().contentId() == contentId)
                return *part;
        throw std::out_of_range(contentId);
    }
    std::vector<Part*> Parts() {
        std::vector<Part*> parts;
        scene.FindObjectsOfType(parts, true);
        return parts;
    }
    const engine::Template& Lamp() const { return *assets.FindTemplate("lamp"); }

    // The loader is built from the scene and the database, so both must be declared before it.
    // Destruction runs the other way, which takes the loader down first and removes the directory
    // last.
    test::TempDir dir{"scene-loader"};
    engine::AssetDatabase assets;
    engine::Scene scene;
    engine::SceneLoader loader{scene, assets};
};

TEST_F(SceneLoaderTest, EachInstantiationHasItsOwnIdsAndItsReferencesStayInside) {
    // A new loader for each call, so ids cannot be kept apart by a counter that lives only in one
    // loader.
    GameObject* first = engine::SceneLoader(scene, assets).Instantiate(Lamp());
    GameObject* second = engine::SceneLoader(scene, assets).Instantiate(Lamp());
    // Fatal on purpose, since the lines below dereference both pointers.
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->contentId(), second->contentId());
    for (GameObject* lamp : {first, second}) {
        Part& root = *lamp->GetComponent<Part>();
        Part& bulb = *lamp->transform().GetChild(0)->gameObject().GetComponent<Part>();
        // Both lamps come from the same template ids, so a reference resolved across the whole
        // scene instead of inside the instance would make the second lamp point at the first one's
        // bulb.
        EXPECT_EQ(root.m_Other.Get(), &bulb);
        EXPECT_EQ(bulb.m_Door.Get(), lamp);
        EXPECT_EQ(bulb.m_Note.Get(), assets.Find("note"));
        // The root's id ends in "lamp", which is four characters. Cutting them off leaves the
        // instance's prefix, and the bulb must have the same one: a root called "x/lamp" needs a
        // bulb called "x/bulb".
        EXPECT_EQ(bulb.gameObject().contentId(),
                  lamp->contentId().substr(0, lamp->contentId().size() - 4) + "bulb");
    }
    // Moves one lamp and looks at the other, to show that the two share no transform.
    first->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(second->transform().position(), glm::vec3(0));
}

TEST_F(SceneLoaderTest, InstanceOverridesApplyAfterTheTemplateAndResolveInsideTheInstance) {
    engine::LogCapture log;
    // The instance id becomes a prefix, giving "lamp_a/lamp" and "lamp_a/bulb". Inside the
    // override plain "lamp" is enough, but the switch stands outside the instance and has to use
    // "lamp_a" for the root or the full path for the bulb's component.
    Load({{{"template", "lamp"},
           {"id", "lamp_a"},
           {"name", "Hall lamp"},
           {"position", {2, 0, 0}},
           {"overrides",
            {{{"target", "bulb"},
              {"component", "TestPart"},
              {"fields", {{"m_Label", "bright"}, {"m_Other", "lamp"}}}}}}},
          {{"id", "switch"},
           {"components",
            {{{"type", "TestPart"},
              {"fields", {{"m_Door", "lamp_a"}, {"m_Other", "lamp_a/bulb:TestPart"}}}}}}}});
    EXPECT_TRUE(log.Lines().empty());
    Part& lamp = PartOf("lamp_a/lamp");
    Part& bulb = PartOf("lamp_a/bulb");
    EXPECT_EQ(bulb.m_Label, "bright");
    EXPECT_EQ(bulb.m_Other.Get(), &lamp) << "an override's id is looked up in its instance first";
    EXPECT_EQ(bulb.m_Door.Get(), &lamp.gameObject())
        << "fields the override does not name keep the template's";
    EXPECT_EQ(lamp.gameObject().name(), "Hall lamp");
    // The instance's position is applied to the root, and the bulb keeps its local (0,1,0) below
    // it: (2,0,0) + (0,1,0) = (2,1,0).
    EXPECT_EQ(bulb.transform().position(), glm::vec3(2, 1, 0));

    Part& light = PartOf("switch");
    EXPECT_EQ(light.m_Door.Get(), &lamp.gameObject()) << "the instance id names the instance's root";
    EXPECT_EQ(light.m_Other.Get(), &bulb);
}

TEST_F(SceneLoaderTest, InstantiatedDuringPlayResolvesSceneIdsAndEachSpawnBuildsFromThePreparedTemplate) {
    Load({{{"id", "hall"}}});
    // One step puts the scene into play before anything is spawned, so "hall" has to be found in a
    // running scene and not in a document being loaded.
    scene.Step(0.25f);
    // Passes only the template, without naming a scene or a loader. Looking the template up again
    // each time still returns the same stored one, whose plan is checked below.
    const auto spawn = [&] { return engine::Instantiate(*assets.FindTemplate("sconce")); };
    GameObject* first = spawn();
    GameObject* second = spawn();
    ASSERT_TRUE(first && second);
    for (GameObject* sconce : {first, second}) {
        Part& own = *sconce->GetComponent<Part>();
        // The sconce's first child is the root of the nested lamp, and that root's first child is
        // the bulb. "light/bulb:TestPart" in the sconce template follows the same path by id.
        GameObject& lamp = sconce->transform().GetChild(0)->gameObject();
        Part& bulb = *lamp.transform().GetChild(0)->gameObject().GetComponent<Part>();
        EXPECT_EQ(own.m_Door->contentId(), "hall") << "a scene id, resolved during play";
        EXPECT_EQ(own.m_Other.Get(), &bulb) << "inside its own nested instance";
        EXPECT_EQ(bulb.m_Label, "dim");
        // The override in the sconce template changes only the label. The door still comes from
        // the lamp template, and its "lamp" means the nested lamp, not the sconce and not the
        // other spawn's lamp.
        EXPECT_EQ(bulb.m_Door.Get(), &lamp);
    }
    EXPECT_NE(first->contentId(), second->contentId());
    EXPECT_NE(assets.FindTemplate("sconce")->plan(), nullptr);

    // Destroys "hall" through the reference that was resolved earlier, then steps once so the
    // removal is finished before the next spawn looks for the id.
    scene.Destroy(*first->GetComponent<Part>()->m_Door);
    scene.Step(0.25f);
    // Starts here so that it holds only what the late spawn logs.
    engine::LogCapture log;
    GameObject* late = spawn();
    EXPECT_EQ(late->GetComponent<Part>()->m_Door.Get(), nullptr) << "the scene object is gone";
    EXPECT_EQ(log.Lines().size(), 1u) << "one line for the reference that no longer resolves";
}

TEST_F(SceneLoaderTest, InstanceIsPlacedAndEveryFieldIsReadBeforeItsFirstOnCreate) {
    // The bulb sits at (0,1,0) below the root. Turning that by 90 degrees about z gives (-1,0,0),
    // and adding the root's (4,0,0) gives (3,0,0). A hook that ran before placement would have
    // recorded (0,1,0) instead.
    GameObject* lamp =
        engine::SceneLoader(scene, assets)
            .Instantiate(Lamp(), glm::vec3(4, 0, 0), glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    ASSERT_TRUE(lamp);
    Part& bulb = *lamp->transform().GetChild(0)->gameObject().GetComponent<Part>();
    EXPECT_NEAR(bulb.createdAt.x, 3.0f, 1e-5f);
    EXPECT_NEAR(bulb.createdAt.y, 0.0f, 1e-5f);
    // Exact, unlike the bulb, because the root's own position takes no part in the rotation
    // arithmetic.
    EXPECT_EQ(lamp->GetComponent<Part>()->createdAt, glm::vec3(4, 0, 0));
}

TEST_F(SceneLoaderTest, EachContentProblemIsOneLineWithFileAndPathAndLoadingGoesOn) {
    engine::LogCapture log;
    // Puts several faults into one document to show that none hides the next: a misspelt key, a
    // tag and a layer nobody defined, two bad components beside a good one, members of the wrong
    // type, a missing template, and an override aimed at an object the lamp does not have.
    Load({{{"id", "a"},
           {"tag", "NoSuchTag"},
           {"layer", "NoSuchLayer"},
           {"postion", {1, 2, 3}},
           {"components",
            {{{"type", "TestPart"}, {"fields", {{"m_Typo", 1}, {"m_Other", "ghost"}, {"m_Label", "kept"}}}},
             {{"type", "NoSuchType"}},
             "TestPart"}}},
          {{"id", 7}, {"children", 5}},
          {{"template", "no_such_template"}},
          {{"template", "lamp"}, {"overrides", {{{"target", "nothing"}, {"component", "TestPart"}}}}}});
    // The order is part of the check. Problems found while building come first, object by object;
    // those in component fields come last, although they belong to objects[0]. Fields are read
    // once the objects exist, so that a reference may point at something further down the
    // document.
    const std::vector<std::string> expected = {
        "level.json: objects[0].postion: unknown member 'postion'",
        "level.json: objects[0].tag: tag 'NoSuchTag' is not defined by the project",
        "level.json: objects[0].layer: unknown layer \"NoSuchLayer\"",
        "level.json: objects[0].components[1]: unknown component type 'NoSuchType'",
        "level.json: objects[0].components[2]: expected a component object, found a text",
        "level.json: objects[1].id: expected a text, found the number 7",
        "level.json: objects[1].children: expected an array, found the number 5",
        "level.json: objects[2].template: broken reference 'no_such_template'",
        "level.json: objects[3].overrides[0]: no component 'TestPart' on 'nothing' in template 'lamp'",
        "level.json: objects[0].components[0].fields.m_Other: broken reference 'ghost'",
        "level.json: objects[0].components[0].fields.m_Typo: unknown field 'm_Typo' on TestPart",
    };
    EXPECT_EQ(test::TextsOf(log), expected);
    EXPECT_EQ(loader.errors(), expected);
    Part& a = PartOf("a");
    EXPECT_EQ(a.m_Label, "kept");
    EXPECT_FALSE(a.m_Other);
    EXPECT_EQ(a.gameObject().tag(), "Untagged");
    // The misspelt "postion" is reported but not applied, so the object stays at the origin.
    EXPECT_EQ(a.transform().position(), glm::vec3(0));
    // The unknown template adds nothing, while the bad override costs only itself: its lamp is
    // still built with both parts.
    EXPECT_EQ(Parts().size(), 3u) << "a, and the lamp instance's two parts";
}

TEST_F(SceneLoaderTest, KnownTagAndLayerByNameOrNumberAreApplied) {
    // A layer may be given as a name or as a number: "UI" ends up as layer 5, and 7 is taken as it
    // stands.
    Load({{{"id", "a"}, {"tag", "Player"}, {"layer", "UI"}}, {{"id", "b"}, {"layer", 7}}});
    std::vector<GameObject*> roots;
    scene.GetRootObjects(roots);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_TRUE(roots[0]->CompareTag("Player"));
    EXPECT_EQ(roots[0]->layer(), 5);
    EXPECT_EQ(roots[1]->layer(), 7);
}

TEST_F(SceneLoaderTest, AnIdUsedTwiceKeepsNamingTheFirstObject) {
    engine::LogCapture log;
    // The id is claimed by a plain object, a second plain object and a template instance. The
    // instance cannot fall back on "twin" as its prefix, so it gets another one and is still
    // built; its two parts and the reader's make three.
    Load({{{"id", "twin"}, {"name", "first"}},
          {{"id", "twin"}, {"name", "second"}},
          {{"template", "lamp"}, {"id", "twin"}},
          {{"id", "reader"}, {"components", {{{"type", "TestPart"}, {"fields", {{"m_Door", "twin"}}}}}}}});
    EXPECT_EQ(test::TextsOf(log),
              (std::vector<std::string>{
                  "level.json: objects[1].id: id 'twin' is used twice; references keep naming the first",
                  "level.json: objects[2].id: id 'twin' is used twice; this instance gets ids of its own"}));
    EXPECT_EQ(PartOf("reader").m_Door->name(), "first");
    EXPECT_EQ(Parts().size(), 3u) << "the instance was still built";
}

// The name becomes part of the GoogleTest name, so it must be unique among the cases and hold only
// letters, digits or underscores.
struct BadScene {
    const char* name;
    std::string text;
    std::string line;
};

class BadSceneTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, IsRefusedWithOneLine) {
    // Written after the fixture has loaded the directory, so the database does not see this file;
    // only LoadFile reads it.
    test::WriteFile(dir.Path() / "bad.json", GetParam().text);
    engine::LogCapture log;
    EXPECT_FALSE(loader.LoadFile(dir.Path() / "bad.json", "bad.json"));
    EXPECT_EQ(test::TextsOf(log), std::vector<std::string>{GetParam().line});
    // A refused file must leave nothing behind, not even the objects it could have built before
    // the problem.
    EXPECT_EQ(scene.objectCount(), 0u);
}

// The 65 brackets are one level more than the 64 allowed, and they balance, so depth is the only
// thing wrong. A format or version of the wrong JSON type gets the same message as a wrong value
// instead of failing in the conversion.
INSTANTIATE_TEST_SUITE_P(
    , BadSceneTest,
    ::testing::Values(BadScene{"NotJson", "{", "bad.json: not valid JSON"},
                      BadScene{"TooDeep", std::string(65, '[') + std::string(65, ']'),
                               "bad.json: nesting deeper than 64 levels"},
                      BadScene{"NotAScene", R"({"format": "plumbrook.asset", "version": 1})",
                               "bad.json: not a scene file (\"format\" must be \"plumbrook.scene\")"},
                      BadScene{"FormatNotText", R"({"format": 3, "version": 1})",
                               "bad.json: not a scene file (\"format\" must be \"plumbrook.scene\")"},
                      BadScene{"OtherVersion", R"({"format": "plumbrook.scene", "version": 2})",
                               "bad.json: unsupported version (expected 1)"},
                      BadScene{"VersionNotNumber", R"({"format": "plumbrook.scene", "version": "one"})",
                               "bad.json: unsupported version (expected 1)"},
                      BadScene{"ObjectsNotArray",
                               R"({"format": "plumbrook.scene", "version": 1, "objects": {}})",
                               "bad.json: objects: expected an array of objects"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Only the root's children vary. The root is called "root" in each template, which causes no clash
// because ids are prefixed per instance.
Json TemplateOf(const std::string& id, const Json& children) {
    return {{"format", "plumbrook.template"},
            {"version", 1},
            {"id", id},
            {"root", {{"id", "root"}, {"children", children}}}};
}

// The children are called i0, i1 and so on, so siblings never share an id and the tests see no
// duplicate-id messages. A count of zero gives an empty array.
Json InstancesOf(const std::string& id, int count) {
    Json instances = Json::array();
    for (int i = 0; i < count; ++i)
        instances.push_back({{"id", "i" + std::to_string(i)}, {"template", id}});
    return instances;
}

// A template that contains itself, directly or through others, is reported and left out; and no
// load builds an unbounded number of objects, even from templates that do end.
TEST(TemplateRecursion, IsReportedAndEveryLoadStaysBounded) {
    // One set of templates, the id to start from, and text that the first error must contain.
    struct Case {
        const char* label;
        std::vector<Json> templates;
        const char* instantiated;
        const char* reported;
    };
    // Templates t0 to t5 each hold ten instances of the next one, and t6 ends the chain. Nothing
    // here contains itself, yet t0 would grow to 1 + 10 + ... + 1,000,000 = 1,111,111 objects, so
    // a check for cycles alone would not stop it.
    std::vector<Json> wide;
    for (int level = 0; level < 6; ++level)
        wide.push_back(
            TemplateOf("t" + std::to_string(level), InstancesOf("t" + std::to_string(level + 1), 10)));
    wide.push_back(TemplateOf("t6", Json::array()));
    const Case cases[] = {
        {"itself",
         {TemplateOf("loop", InstancesOf("loop", 2))},
         "loop",
         "instantiates itself (loop -> loop)"},
        {"through another",
         {TemplateOf("a", InstancesOf("b", 3)), TemplateOf("b", InstancesOf("a", 3))},
         "a",
         "instantiates itself (a -> b -> a)"},
        {"a million objects", wide, "t0", "more than 5000 objects in one load"},
    };
    test::RegisterContentTestTypes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new directory and database for each case keep one case's templates out of the next.
        test::TempDir dir{"template-recursion"};
        for (const Json& original : c.templates)
            test::WriteFile(dir.Path() / (original["id"].get<std::string>() + ".json"), original);
        engine::AssetDatabase assets;
        assets.LoadDirectory(dir.Path());
        // The bounds have to hold for both ways in, a scene document that names the template and a
        // direct Instantiate, each with an empty scene and a new loader.
        for (bool fromScene : {false, true}) {
            engine::Scene scene;
            engine::SceneLoader loader(scene, assets);
            // Has to be set before the load it limits. At 5000 the widest case is cut off after a
            // small fraction of its objects.
            loader.SetObjectLimit(5000);
            engine::LogCapture log;
            if (fromScene)
                loader.LoadDocument(SceneOf({{{"template", c.instantiated}}}), "level.json");
            else
                loader.Instantiate(*assets.FindTemplate(c.instantiated));
            ASSERT_FALSE(loader.errors().empty());
            // Looks only at the first error, since a cut in one branch may be followed by the same
            // cut in others, such as the two children of "loop".
            EXPECT_NE(loader.errors().front().find(c.reported), std::string::npos) << loader.errors().front();
            EXPECT_LE(scene.objectCount(), 5000u);
            EXPECT_LE(loader.errors().size(), 20u) << "one line per cut, not one per object";
        }
    }
}

TEST_F(SceneLoaderTest, AProblemQuotingHugeContentIsOneBoundedLine) {
    engine::LogCapture log;
    // The unknown key is 5000 characters long and contains a line break. Quoted as it stands it
    // would flood the log, and the part after the break would look like a separate entry.
    Load({{{"id", "a"}, {std::string(5000, 'x') + "\nfake: line", 1}}});
    ASSERT_EQ(log.Lines().size(), 1u);
    // Leaves room for the file name, the path and a shortened quote, far below the length of the
    // key.
    EXPECT_LE(log.Lines()[0].text.size(), 410u);
    EXPECT_EQ(log.Lines()[0].text.find('\n'), std::string::npos);
}

} // namespace
