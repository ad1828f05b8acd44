#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Scene;

std::vector<std::string>* g_journal = nullptr;

class Recorder : public Component {
public:
    explicit Recorder(std::string label) : m_label(std::move(label)) {}
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const char* what) { g_journal->push_back(m_label + ":" + what); }
    std::string m_label;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_journal = &journal; }
    void TearDown() override { g_journal = nullptr; }
    std::vector<std::string> TakeJournal() { return std::exchange(journal, {}); }
    std::vector<std::string> journal;
};

TEST_F(LifecycleTest, InactiveObjectWaitsUntilFirstActivation) {
    Scene scene;
    GameObject& object = scene.CreateGameObject("a");
    object.SetActive(false);
    object.AddComponent<Recorder>("a");
    scene.Step(0.02f);
    EXPECT_TRUE(TakeJournal().empty());

    object.SetActive(true);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:create", "a:enable"}));
    scene.Step(0.02f);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:start", "a:update"}));

    object.SetActive(false);
    object.SetActive(true);
    scene.Step(0.02f);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:disable", "a:enable", "a:update"}));

    scene.Destroy(object);
    EXPECT_TRUE(TakeJournal().empty()) << "destruction waits for the end of the frame";
    scene.Step(0.02f);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:disable", "a:destroy"}));
}

} // namespace
