/*
 * Reads JSON into reflected structs through FieldCodec, writes them back, and compares the values,
 * the resolved references and the exact log lines. The first half drives Sample through a fixture
 * whose id map stands behind the ReadContext, once with good content and once per bad field. The
 * second half does the same for structs held by a base pointer, where a "type" member picks the
 * class to build. Types have to be in the global TypeRegistry before a read, so both fixtures
 * register them in SetUpTestSuite. A LogCapture has to exist before the read whose lines it
 * checks.
 */
#include "ContentTestTypes.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using engine::Json;

enum class Mood { Calm, Busy };

} // namespace

// The unnamed namespace is closed around this because a specialization of an engine template has
// to be declared in a namespace that encloses engine. It also has to appear before the codec is
// first used with Mood. The text in each pair is what content files hold, so "Busy" reads as
// Mood::Busy and is written back as "Busy".
template <> struct engine::EnumNames<Mood> {
    static constexpr std::pair<Mood, std::string_view> values[] = {{Mood::Calm, "Calm"},
                                                                   {Mood::Busy, "Busy"}};
};

namespace {

// Has no fields of its own. The tests need only its address and its registered name, which is the
// part after the colon in the id "door:TestLatch".
class Latch : public engine::Component {};

// Used both as a single nested value and as a vector element. The member defaults are part of what
// is tested: content that gives only a weight of 2 is written back with "at" as [0,0,0].
struct Spot {
    glm::vec3 at{0.0f};
    int weight = 0;
    static void Reflect(engine::TypeBuilder<Spot>& t) {
        t.Field("at", &Spot::at).Field("weight", &Spot::weight);
    }
};

// The strings passed to Field are the JSON keys, and a key that is not among them is reported as
// an unknown field. The bad-field tests take a default Sample as the expected result, so the
// numeric, vector and enum members need their initializers; without them the comparison would read
// indeterminate values.
struct Sample {
    bool m_Flag = false;
    // The narrow integers make the range check visible: 128 fits the JSON number but not this
    // field, and must be refused instead of wrapping to -128.
    int8_t m_Small = 0;
    uint8_t m_Byte = 0;
    int32_t m_Count = 0;
    int64_t m_Wide = 0;
    // The largest value, 18446744073709551615, fits neither int64_t nor a double exactly, so it
    // survives only if the codec keeps unsigned numbers unsigned on the way in and out.
    uint64_t m_Big = 0;
    float m_Speed = 0.0f;
    double m_Precise = 0.0;
    std::string m_Title;
    glm::vec2 m_Size{0.0f};
    glm::vec3 m_Offset{0.0f};
    glm::vec4 m_Tint{0.0f};
    // glm takes w first by default, so this is the identity rotation and not a zero quaternion,
    // which the codec refuses as having no rotation.
    glm::quat m_Turn{1.0f, 0.0f, 0.0f, 0.0f};
    Mood m_Mood = Mood::Calm;
    engine::Ref<engine::GameObject> m_Door;
    engine::Ref<Latch> m_Latch;
    engine::Ref<test::Note> m_Note;
    std::vector<int> m_Counts;
    std::vector<engine::Ref<engine::GameObject>> m_Doors;
    Spot m_Spot;
    std::vector<Spot> m_Spots;

    static void Reflect(engine::TypeBuilder<Sample>& t) {
        t.Field("m_Flag", &Sample::m_Flag)
            .Field("m_Small", &Sample::m_Small)
            .Field("m_Byte", &Sample::m_Byte)
            .Field("m_Count", &Sample::m_Count)
            .Field("m_Wide", &Sample::m_Wide)
            .Field("m_Big", &Sample::m_Big)
            .Field("m_Speed", &Sample::m_Speed)
            .Field("m_Precise", &Sample::m_Precise)
            .Field("m_Title", &Sample::m_Title)
            .Field("m_Size", &Sample::m_Size)
            .Field("m_Offset", &Sample::m_Offset)
            .Field("m_Tint", &Sample::m_Tint)
            .Field("m_Turn", &Sample::m_Turn)
            .Field("m_Mood", &Sample::m_Mood)
            .Field("m_Door", &Sample::m_Door)
            .Field("m_Latch", &Sample::m_Latch)
            .Field("m_Note", &Sample::m_Note)
            .Field("m_Counts", &Sample::m_Counts)
            .Field("m_Doors", &Sample::m_Doors)
            .Field("m_Spot", &Sample::m_Spot)
            .Field("m_Spots", &Sample::m_Spots);
    }
};

class FieldCodecTest : public ::testing::Test {
protected:
    // GoogleTest runs this once per suite, and BadFieldTest inherits it, so one process can
    // register the same types under the same names more than once. Registration has to tolerate
    // that.
    static void SetUpTestSuite() {
        test::RegisterContentTestTypes();
        auto& registry = engine::TypeRegistry::Global();
        registry.Register<Latch>("TestLatch");
        registry.Register<Spot>("TestSpot");
        registry.Register<Sample>("TestSample");
    }

    // The id stored in each object and its key in the map must agree: reading looks up the key,
    // while the round trip expects the same id to be written. A component's id is its object's id,
    // a colon and the registered type name.
    FieldCodecTest() {
        door.SetContentId("door");
        latch.SetContentId("door:TestLatch");
        note.SetContentId("note");
        objects = {{"door", &door}, {"door:TestLatch", &latch}, {"note", &note}};
    }

    // Reads {"fields": fields} as a Sample, the way a content file would.
    Sample Read(const Json& fields) {
        Sample sample;
        // An id missing from the map gives a null pointer, which the codec reports as a broken
        // reference. The file name given here becomes the start of each log line.
        engine::ReadContext context("sample.json", [this](std::string_view id) -> engine::Object* {
            // The map compares std::string keys only, so the view has to be copied into a string
            // before the lookup.
            auto it = objects.find(std::string(id));
            return it == objects.end() ? nullptr : it->second;
        });
        // Adds "fields" to the path for as long as it lives, so it must still be in scope during
        // the read. That is why a bad m_Flag is reported as "sample.json: fields.m_Flag".
        engine::ReadContext::Scope scope(context, "fields");
        engine::FieldCodec<Sample>::Read(fields, sample, context);
        return sample;
    }
    static Json Write(const Sample& sample) { return engine::FieldCodec<Sample>::Write(sample); }

    // Members are built in the order they are declared: door needs the scene and latch needs door.
    // Moving one above what it depends on would use an object that does not exist yet.
    engine::Scene scene;
    engine::GameObject& door = scene.CreateGameObject("door");
    Latch& latch = door.AddComponent<Latch>();
    test::Note note;
    std::map<std::string, engine::Object*> objects;
};

TEST_F(FieldCodecTest, EveryFieldKindRoundTrips) {
    // The integers sit at the ends of their types where a sign or width mistake would show. The
    // values for float fields, such as 1.5 and 0.25, are exact in binary, so narrowing and
    // widening cannot change them; 0.1 is not exact and goes into the double. The title mixes a
    // two-byte UTF-8 character with quotes that need escaping.
    const Json authored = {
        {"m_Flag", true},
        {"m_Small", -128},
        {"m_Byte", 255},
        {"m_Count", 123456},
        {"m_Wide", std::numeric_limits<int64_t>::min()},
        {"m_Big", std::numeric_limits<uint64_t>::max()},
        {"m_Speed", 1.5},
        {"m_Precise", 0.1},
        {"m_Title", "caf\xc3\xa9 \"quoted\""},
        {"m_Size", {1, 2}},
        {"m_Offset", {1.5, -2, 3}},
        {"m_Tint", {0, 0.25, 0.5, 1}},
        {"m_Turn", {0, 1, 0, 0}},
        {"m_Mood", "Busy"},
        {"m_Door", "door"},
        {"m_Latch", "door:TestLatch"},
        {"m_Note", "note"},
        {"m_Counts", {3, 1, 2}},
        {"m_Doors", {"door", nullptr}},
        {"m_Spot", {{"at", {1, 2, 3}}, {"weight", 4}}},
        {"m_Spots", {{{"at", {0, 0, 1}}, {"weight", 1}}, {{"at", {0, 0, 2}}, {"weight", 2}}}},
    };
    engine::LogCapture log;
    Sample sample = Read(authored);
    EXPECT_TRUE(log.Lines().empty());
    // Compares addresses, because the JSON comparison below only shows that the ids match, not
    // that they were resolved to the right objects.
    EXPECT_EQ(sample.m_Latch.Get(), &latch);
    EXPECT_EQ(sample.m_Note.Get(), &note);
    EXPECT_EQ(Write(sample), authored);
}

TEST_F(FieldCodecTest, ReferencesAndRotationsAcceptTheirOtherForms) {
    // Each entry differs from the form that Write produces: the two ids are swapped between object
    // and component, the rotation has three angles in degrees instead of four quaternion parts,
    // and the mood is the enum's number, where Calm is 0 and Busy is 1.
    Sample sample = Read({{"m_Latch", "door"},
                          {"m_Door", "door:TestLatch"},
                          {"m_Turn", {0, 90, 0}},
                          {"m_Mood", 1},
                          {"m_Note", nullptr}});
    EXPECT_EQ(sample.m_Latch.Get(), &latch) << "an object id names its component";
    EXPECT_EQ(sample.m_Door.Get(), &door) << "a component id names its object";
    // A quaternion and its negation are the same rotation, so the dot product may come out as 1 or
    // -1. Taking the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(sample.m_Turn, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)))),
                1.0f, 1e-6f);
    EXPECT_EQ(sample.m_Mood, Mood::Busy);
    EXPECT_FALSE(sample.m_Note);

    // Applied roll (z) first, then pitch (x), then yaw (y).
    Sample turned = Read({{"m_Turn", {90, 90, 0}}});
    // Pitching (0,0,1) by 90 degrees about x gives (0,-1,0), and the yaw about y leaves that
    // alone, so y is -1. With the yaw first the vector would become (1,0,0), the pitch would not
    // move it, and y would be 0.
    glm::vec3 forward = turned.m_Turn * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.y, -1.0f, 1e-5f);
}

// One faulty input with its expected outcome. Leaving out the last two members means the whole
// Sample must equal its defaults afterwards; they are set for containers and nested structs, where
// the good parts are kept around the bad one.
struct BadField {
    Json fields;
    std::string line;           // the one log line, after "sample.json: fields."
    const char* name = nullptr; // the field that keeps part of its value, if any
    Json kept = nullptr;        // what that field writes afterwards
};

class BadFieldTest : public FieldCodecTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(BadFieldTest, IsOneLineWithFileAndPathAndTheRestKeepsItsDefault) {
    const BadField& c = GetParam();
    engine::LogCapture log;
    Json written = Write(Read(c.fields));
    // The whole list is compared, so a second line for the same fault fails as surely as a missing
    // one.
    ASSERT_EQ(test::TextsOf(log), std::vector<std::string>{"sample.json: fields." + c.line});
    // Starts from an untouched Sample and replaces at most one field, so a fault that spills into
    // a neighbouring field shows up as a difference.
    Json expected = Write(Sample{});
    if (c.name)
        expected[c.name] = c.kept;
    EXPECT_EQ(written, expected);
}

// The integer cases lie one step outside the range; 9223372036854775808 is one more than int64_t
// can hold. The value 1e39 is beyond float, so that vector is refused although it has three
// entries, which is why the message says both "expected 3" and "found 3". In arrays a bad element
// keeps its place with a default: [1,"two",3] becomes [1,0,3], and the unresolved first door
// becomes null while the second stays at index 1.
INSTANTIATE_TEST_SUITE_P(
    , BadFieldTest,
    ::testing::Values(
        BadField{{{"m_Small", 128}}, "m_Small: number 128 is out of range (-128 to 127)"},
        BadField{{{"m_Small", -129}}, "m_Small: number -129 is out of range (-128 to 127)"},
        BadField{{{"m_Byte", -1}}, "m_Byte: number -1 is out of range (0 to 255)"},
        BadField{{{"m_Byte", 256}}, "m_Byte: number 256 is out of range (0 to 255)"},
        BadField{{{"m_Wide", 9223372036854775808ull}},
                 "m_Wide: number 9223372036854775808 is out of range (-9223372036854775808 to "
                 "9223372036854775807)"},
        BadField{{{"m_Big", -1}}, "m_Big: number -1 is out of range (0 to 18446744073709551615)"},
        BadField{{{"m_Count", 1.5}}, "m_Count: expected a whole number, found the number 1.5"},
        BadField{{{"m_Speed", 1e300}}, "m_Speed: number 1e+300 is out of range"},
        BadField{{{"m_Speed", "fast"}}, "m_Speed: expected a number, found a text"},
        BadField{{{"m_Flag", 1}}, "m_Flag: expected true or false, found the number 1"},
        BadField{{{"m_Title", nullptr}}, "m_Title: expected a text, found null"},
        BadField{{{"m_Offset", {1, 2}}}, "m_Offset: expected an array of 3 numbers, found an array of 2"},
        BadField{{{"m_Offset", {1, 2, 1e39}}},
                 "m_Offset: expected an array of 3 numbers, found an array of 3"},
        BadField{{{"m_Turn", {0, 0, 0, 0}}},
                 "m_Turn: quaternion [0,0,0,0] has no rotation (length 0.000000)"},
        BadField{{{"m_Mood", "Angry"}}, "m_Mood: 'Angry' is not a member of (anonymous namespace)::Mood"},
        BadField{{{"m_Door", "nowhere"}}, "m_Door: broken reference 'nowhere'"},
        BadField{{{"m_Note", "door"}}, "m_Note: 'door' is not a TestNote"},
        BadField{{{"m_Latch", "note"}}, "m_Latch: 'note' is not a TestLatch"},
        BadField{{{"m_Counts", {1, "two", 3}}},
                 "m_Counts[1]: expected a whole number, found a text",
                 "m_Counts",
                 {1, 0, 3}},
        BadField{{{"m_Doors", {"nowhere", "door"}}},
                 "m_Doors[0]: broken reference 'nowhere'",
                 "m_Doors",
                 {nullptr, "door"}},
        BadField{{{"m_Spot", {{"weight", 2}, {"height", 3}}}},
                 "m_Spot.height: unknown field 'height' on TestSpot",
                 "m_Spot",
                 {{"at", {0, 0, 0}}, {"weight", 2}}},
        BadField{{{"m_Typo", 1}}, "m_Typo: unknown field 'm_Typo' on TestSample"},
        BadField{{{"", 1}}, ": unknown field '' on TestSample"}));

} // namespace

namespace {

// Behaviours of an animator state, held by their base and told apart by "type".
struct Behaviour {
    // Derived objects are deleted through unique_ptr<Behaviour>, which is undefined without a
    // virtual destructor. It also makes the type polymorphic, as the dynamic_casts below require.
    virtual ~Behaviour() = default;
    float m_Delay = 0.0f;
    static void Reflect(engine::TypeBuilder<Behaviour>& t) { t.Field("m_Delay", &Behaviour::m_Delay); }
};

struct PlaySound : Behaviour {
    std::string m_Clip;
    static void Reflect(engine::TypeBuilder<PlaySound>& t) { t.Field("m_Clip", &PlaySound::m_Clip); }
};

struct Shake : Behaviour {
    glm::vec3 m_Strength{0.0f};
    static void Reflect(engine::TypeBuilder<Shake>& t) { t.Field("m_Strength", &Shake::m_Strength); }
};

// The unique_ptr members make this movable but not copyable, so Read can return it by value but a
// test cannot duplicate it.
struct StateBehaviours {
    std::vector<std::unique_ptr<Behaviour>> m_Behaviours;
    std::unique_ptr<Behaviour> m_OnEnter;
    static void Reflect(engine::TypeBuilder<StateBehaviours>& t) {
        t.Field("m_Behaviours", &StateBehaviours::m_Behaviours)
            .Field("m_OnEnter", &StateBehaviours::m_OnEnter);
    }
};

class PolymorphicCodecTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto& registry = engine::TypeRegistry::Global();
        registry.Register<Behaviour>("TestBehaviour");
        // Naming the base here is what ties the two together: PlaySound::Reflect lists only
        // m_Clip, yet m_Delay is read as well, and the name is accepted where a Behaviour is held.
        registry.Register<PlaySound, Behaviour>("TestPlaySound");
        registry.Register<Shake, Behaviour>("TestShake");
        registry.Register<StateBehaviours>("TestStateBehaviours");
        // A registered type that is not a Behaviour, needed by the bad discriminator test.
        // Registering it here as well lets this suite run without the one above.
        registry.Register<Spot>("TestSpot");
    }
    static StateBehaviours Read(const Json& fields) {
        StateBehaviours read;
        // None of these structs holds a reference, so no function to look up ids is supplied.
        engine::ReadContext context("controller.json", nullptr);
        engine::ReadContext::Scope scope(context, "fields");
        engine::FieldCodec<StateBehaviours>::Read(fields, read, context);
        return read;
    }
};

TEST_F(PolymorphicCodecTest, DerivedStructsRoundTripThroughTheirBase) {
    // The last entry is the base itself, which is a valid value and not just a common parent. The
    // null m_OnEnter has to come back as null instead of being dropped.
    const Json authored = {{"m_Behaviours",
                            {{{"type", "TestPlaySound"}, {"m_Delay", 0.5}, {"m_Clip", "flush"}},
                             {{"type", "TestShake"}, {"m_Delay", 0}, {"m_Strength", {1, 0, 0}}},
                             {{"type", "TestBehaviour"}, {"m_Delay", 2}}}},
                           {"m_OnEnter", nullptr}};
    engine::LogCapture log;
    StateBehaviours read = Read(authored);
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_EQ(read.m_Behaviours.size(), 3u);
    auto* sound = dynamic_cast<PlaySound*>(read.m_Behaviours[0].get());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->m_Clip, "flush");
    EXPECT_EQ(sound->m_Delay, 0.5f) << "fields of the base are read too";
    EXPECT_EQ(engine::FieldCodec<StateBehaviours>::Write(read), authored);
}

TEST_F(PolymorphicCodecTest, BadDiscriminatorIsOneLineAndTheValueKeepsItsDefault) {
    engine::LogCapture log;
    // The first name is registered but unrelated to Behaviour, and "Teleport" is not registered at
    // all; both give the same kind of message. The m_Delay beside "Teleport" adds no line of its
    // own. The Shake has only its type, and missing fields are no error.
    StateBehaviours read = Read({{"m_Behaviours", {{{"type", "TestSpot"}}, {{"type", "TestShake"}}}},
                                 {"m_OnEnter", {{"type", "Teleport"}, {"m_Delay", 1}}}});
    EXPECT_EQ(test::TextsOf(log),
              (std::vector<std::string>{
                  "controller.json: fields.m_Behaviours[0].type: 'TestSpot' is not a TestBehaviour",
                  "controller.json: fields.m_OnEnter.type: 'Teleport' is not a TestBehaviour"}));
    ASSERT_EQ(read.m_Behaviours.size(), 2u);
    EXPECT_EQ(read.m_Behaviours[0], nullptr) << "keeps its place, so the next keeps its index";
    EXPECT_NE(dynamic_cast<Shake*>(read.m_Behaviours[1].get()), nullptr);
    EXPECT_EQ(read.m_OnEnter, nullptr);
}

} // namespace
