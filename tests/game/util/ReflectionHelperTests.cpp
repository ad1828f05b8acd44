/*
 * Checks access to fields and methods by name through the type registry, and the listing of
 * registered types by namespace. Two small asset types, one derived from the other, describe their
 * members in Reflect and are registered before the first fixture test runs. The helpers then look
 * the names up on an object and throw when something is missing or of the wrong type. The
 * namespace test uses types registered elsewhere in the program.
 */
#include "engine/content/TypeRegistry.h"
#include "util/ReflectionHelper.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

using Orvelle::Helpers::ReflectionHelper;

class Counter : public engine::Asset {
public:
    int m_Count = 1;
    void Bump() { ++m_Count; }
    void AddAmount(int amount) { m_Count += amount; }
    static void Reflect(engine::TypeBuilder<Counter>& t) {
        // These strings are the names the helpers look up, so renaming a member in C++ alone does
        // not change them.
        t.Field("m_Count", &Counter::m_Count)
            .Method<&Counter::Bump>("Bump")
            .MethodWithArgument<&Counter::AddAmount, int>("AddAmount");
    }
};

class LabelledCounter : public Counter {
public:
    std::string m_Label = "first";
    // Lists only its own field. The inherited ones are reached through the base type named at
    // registration.
    static void Reflect(engine::TypeBuilder<LabelledCounter>& t) {
        t.Field("m_Label", &LabelledCounter::m_Label);
    }
};

class ReflectionHelperTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, because the registry is global and keeps its entries between
    // tests. The counter below is built anew for each test and starts at 1.
    static void SetUpTestSuite() {
        engine::TypeRegistry::Global().Register<Counter>("ReflectionCounter");
        engine::TypeRegistry::Global().Register<LabelledCounter, Counter>("ReflectionLabelledCounter");
    }
    LabelledCounter counter;
};

TEST_F(ReflectionHelperTest, FieldsAreReadAndWrittenOnTheTypeOrItsBase) {
    EXPECT_EQ(ReflectionHelper::GetFieldValue<int>(&counter, "m_Count"), 1);
    ReflectionHelper::SetFieldValue<int>(&counter, "m_Count", 7);
    ReflectionHelper::SetFieldValue<std::string>(&counter, "m_Label", "second");
    EXPECT_EQ(counter.m_Count, 7);
    EXPECT_EQ(ReflectionHelper::GetFieldValue<std::string>(&counter, "m_Label"), "second");
}

TEST_F(ReflectionHelperTest, MethodsAreInvokedWithOrWithoutAnArgument) {
    ReflectionHelper::InvokeMethod(&counter, "Bump");
    ReflectionHelper::InvokeMethod(&counter, "AddAmount", 10);
    // Bump takes the count from 1 to 2, and AddAmount adds 10.
    EXPECT_EQ(counter.m_Count, 12);
}

TEST_F(ReflectionHelperTest, FailuresNameWhatWasMissing) {
    // Turns the exception into text that starts with its kind, so one comparison checks both type
    // and message. Other exception types pass through and fail the test.
    auto messageOf = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const std::out_of_range& e) {
            return std::string("out_of_range: ") + e.what();
        } catch (const std::invalid_argument& e) {
            return std::string("invalid_argument: ") + e.what();
        }
        return "no failure";
    };
    engine::Object* none = nullptr;
    EXPECT_EQ(messageOf([&] { ReflectionHelper::GetFieldValue<int>(&counter, "m_Missing"); }),
              "out_of_range: Field m_Missing was not found in Type (anonymous namespace)::LabelledCounter");
    // The message carries the C++ type name, not the name given at registration, so renaming the
    // class changes the expected text.
    EXPECT_EQ(messageOf([&] { ReflectionHelper::InvokeMethod(&counter, "Missing"); }),
              "out_of_range: Method Missing was not found in Type (anonymous namespace)::LabelledCounter");
    EXPECT_EQ(messageOf([&] { ReflectionHelper::SetFieldValue<int>(none, "m_Count", 1); }),
              "invalid_argument: obj must not be null");
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the text begins with the prefix. The rest of the message is left open.
    EXPECT_EQ(messageOf([&] {
                  ReflectionHelper::GetFieldValue<float>(&counter, "m_Count");
              }).rfind("invalid_argument: ", 0),
              0u)
        << "a field is only read as the type it holds";
}

TEST(ReflectionNamespaceTest, TypesAreFoundByTheirExactNamespace) {
    auto names = [](const std::vector<const engine::TypeInfo*>& types) {
        std::vector<std::string> out;
        for (const engine::TypeInfo* type : types)
            out.push_back(type->name);
        return out;
    };
    // The list is compared as a whole, so registering another type in this namespace breaks the
    // test. Dots and double colons name the same namespace.
    EXPECT_EQ(names(ReflectionHelper::GetAllTypesInNamespace("Orvelle.GameData")),
              std::vector<std::string>{"GameData"});
    EXPECT_EQ(names(ReflectionHelper::GetAllTypesInNamespace("Orvelle::GameData")),
              std::vector<std::string>{"GameData"});
    EXPECT_TRUE(ReflectionHelper::GetAllTypesInNamespace("Orvelle").empty())
        << "enclosing namespaces do not count";

    std::vector<std::string> global = names(ReflectionHelper::GetAllTypesInNamespace(""));
    // Only membership is checked here, because other types may share the global namespace and
    // their order does not matter.
    EXPECT_NE(std::find(global.begin(), global.end(), "ToiletRoom"), global.end());
    EXPECT_EQ(std::find(global.begin(), global.end(), "GameData"), global.end());

    // The optional predicate narrows the namespace's types further, here to components.
    auto components = ReflectionHelper::GetAllTypesInNamespace(
        "", [](const engine::TypeInfo& type) { return type.kind == engine::TypeKind::Component; });
    for (const engine::TypeInfo* type : components)
        EXPECT_EQ(type->kind, engine::TypeKind::Component) << type->name;
}

} // namespace
