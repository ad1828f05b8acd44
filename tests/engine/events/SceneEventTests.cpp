/*
 * Checks events whose listeners are authored in scene JSON, from loading to invocation and back to
 * JSON. Load wraps a listener array in a small four-object scene, the loader turns it into
 * bindings on the button's event, and the tests invoke that event. Results show up as text
 * appended to g_calls, so both which listeners ran and their order can be compared in one string.
 * The component types must be registered before a scene that names them is loaded.
 */
#include "engine/content/SceneLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/events/SceneEvent.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using engine::Json;

// Shared by all tests of the suite, so SetUp empties it; otherwise rings from an earlier test
// would prefix the next result.
std::string g_calls;

class Bell : public engine::Component {
public:
    void Ring() { g_calls += "ring(" + gameObject().name() + ")"; }
    static void Reflect(engine::TypeBuilder<Bell>& t) { t.template Method<&Bell::Ring>("Ring"); }
};

class Button : public engine::Component {
public:
    engine::SceneEvent OnPress;
    static void Reflect(engine::TypeBuilder<Button>& t) { t.Field("OnPress", &Button::OnPress); }
};

class SceneEventTest : public ::testing::Test {
protected:
    // The registry is global, so registration runs once for the suite and not once per test. These
    // registered names, not the class names, are what the JSON uses, as in "TestBell.Ring".
    static void SetUpTestSuite() {
        auto& registry = engine::TypeRegistry::Global();
        registry.Register<Bell>("TestBell");
        registry.Register<Button>("TestButton");
    }
    void SetUp() override { g_calls.clear(); }

    // Loads door, bell_a, bell_b and a button whose OnPress has the given listeners.
    Button& Load(const Json& listeners) {
        // The button is the fourth object and has one component, which gives the path
        // objects[3].components[0] expected by the bad-listener test. Inserting an object before
        // it changes that path.
        Json scene = {{"format", "plumbrook.scene"},
                      {"version", 1},
                      {"objects",
                       {{{"id", "door"}},
                        {{"id", "bell_a"}, {"components", {{{"type", "TestBell"}}}}},
                        {{"id", "bell_b"}, {"components", {{{"type", "TestBell"}}}}},
                        {{"id", "button"},
                         {"components", {{{"type", "TestButton"}, {"fields", {{"OnPress", listeners}}}}}}}}}};
        // The document is already parsed; "events.json" is the name that log lines start with.
        engine::SceneLoader loader(scene_, assets);
        loader.LoadDocument(scene, "events.json");
        return *scene_.FindObjectOfType<Button>();
    }
    // Looks through root objects only. Throwing on an unknown name makes a misspelt one fail the
    // test at once.
    engine::GameObject& Object(const std::string& name) {
        std::vector<engine::GameObject*> roots;
        scene_.GetRootObjects(roots);
        for (engine::GameObject* object : roots)
            if (object->name() == name)
                return *object;
        throw std::out_of_range(name);
    }

    engine::AssetDatabase assets;
    engine::Scene scene_;
};

TEST_F(SceneEventTest, AuthoredListenersRunInOrderThenCodeListeners) {
    // The order differs from the scene's, with bell_b before bell_a, so the result proves listener
    // order. The last target spells out its component; the first leaves it to the method's type.
    Button& button = Load({{{"target", "bell_b"}, {"method", "TestBell.Ring"}},
                           {{"target", "door"}, {"method", "GameObject.SetActive"}, {"argument", false}},
                           {{"target", "bell_a:TestBell"}, {"method", "TestBell.Ring"}}});
    int token = 0;
    button.OnPress.AddListener(engine::Delegate<void()>::Lambda(&token, [] { g_calls += "code"; }));
    // The code listener is already added here, so a count of 3 means that bindingCount covers
    // authored listeners alone.
    ASSERT_EQ(button.OnPress.bindingCount(), 3u);

    button.OnPress.Invoke();
    EXPECT_EQ(g_calls, "ring(bell_b)ring(bell_a)code");
    EXPECT_FALSE(Object("door").activeSelf());
}

TEST_F(SceneEventTest, ListenerWhoseTargetWasDestroyedIsSkipped) {
    Button& button = Load({{{"target", "bell_a"}, {"method", "TestBell.Ring"}},
                           {{"target", "bell_b"}, {"method", "TestBell.Ring"}}});
    // No frame is stepped between Destroy and Invoke, so the skip has to work at once.
    scene_.Destroy(Object("bell_a"));
    button.OnPress.Invoke();
    EXPECT_EQ(g_calls, "ring(bell_b)");
}

TEST_F(SceneEventTest, EachBadListenerIsOneLineWithItsPathAndTheGoodOnesStay) {
    // Must exist before Load, because the messages are logged while the scene is read.
    engine::LogCapture log;
    // Entry 0 is sound and entries 1 to 7 each break one thing, so an index in a message points
    // straight at its entry.
    Button& button = Load({{{"target", "bell_a"}, {"method", "TestBell.Ring"}},
                           {{"target", "bell_a"}, {"method", "TestBell.Explode"}},
                           {{"target", "nowhere"}, {"method", "TestBell.Ring"}},
                           {{"target", "door"}, {"method", "TestBell.Ring"}},
                           {{"target", "door"}, {"method", "GameObject.SetActive"}},
                           {{"target", "door"}, {"method", "GameObject.SetActive"}, {"argument", "yes"}},
                           {{"target", 7}, {"method", "TestBell.Ring"}},
                           "bell_a"});
    EXPECT_EQ(button.OnPress.bindingCount(), 1u);
    const std::string at = "events.json: objects[3].components[0].fields.OnPress";
    std::vector<std::string> expected = {
        at + "[1].method: unknown method 'TestBell.Explode' (write it as Type.Method)",
        at + "[2].target: broken reference 'nowhere'",
        at + "[3].target: 'door' has no TestBell",
        at + "[4].argument: 'GameObject.SetActive' needs an \"argument\"",
        at + "[5].argument: expected true or false, found a text",
        at + "[6].target: expected a text, found the number 7",
        at + "[7]: expected a listener object, found a text",
    };
    std::vector<std::string> lines;
    for (const auto& line : log.Lines())
        lines.push_back(line.text);
    // Comparing whole vectors fixes count, order and wording together; a second line for the same
    // listener would fail too.
    EXPECT_EQ(lines, expected);
}

TEST_F(SceneEventTest, ReadingTheFieldAgainReplacesTheAuthoredListeners) {
    Button& button = Load({{{"target", "bell_a"}, {"method", "TestBell.Ring"}}});
    // Resolves bell_b alone and gives null for other ids.
    engine::ReadContext context("override.json", [&](std::string_view id) -> engine::Object* {
        return id == "bell_b" ? &Object("bell_b") : nullptr;
    });
    ASSERT_TRUE(engine::FieldCodec<engine::SceneEvent>::Read(
        Json::array({{{"target", "bell_b"}, {"method", "TestBell.Ring"}}}), button.OnPress, context));
    button.OnPress.Invoke();
    EXPECT_EQ(g_calls, "ring(bell_b)");
    // The target was read as "bell_b" but is written with its component, so the written form is
    // explicit and need not match the input text.
    EXPECT_EQ(engine::FieldCodec<engine::SceneEvent>::Write(button.OnPress),
              Json::array({{{"target", "bell_b:TestBell"}, {"method", "TestBell.Ring"}}}));
}

} // namespace
