/*
 * Fixes the contract of the static event bus: which listeners a raise reaches, in what order, and
 * what happens when one fails, is removed, loses its owner or changes the bus during a raise. Most
 * listeners append to a journal, so one comparison proves both who ran and in which order. Plain
 * listeners take no arguments, parameter listeners receive the raised objects, and an optional
 * completion action comes last. The fixture empties the bus around each test because registrations
 * would otherwise carry over.
 */
#include "events/LevelEventHandler.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "events/EventCodes.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Orvelle::Events;
using Journal = std::vector<std::string>;

// Both arguments are kept as raw pointers: pass a string literal, and a journal that lives as long
// as the registration.
LevelEventHandler::Action Note(Journal* journal, const char* entry) {
    return LevelEventHandler::Action::Lambda(entry, [journal, entry] { journal->push_back(entry); });
}

// Reads the flag at each call, so a test can turn the failure off without registering again.
LevelEventHandler::Action Fail(const bool* failing) {
    return LevelEventHandler::Action::Lambda(failing, [failing] {
        if (*failing)
            throw std::runtime_error("boom");
    });
}

class LevelEventHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { LevelEventHandler::RemoveAllAction(); }
    // Listeners hold pointers to the fixture and its journal, so none may stay on the bus after
    // the fixture is gone.
    void TearDown() override { LevelEventHandler::RemoveAllAction(); }
    Journal journal;
    engine::LogCapture log;
};

TEST_F(LevelEventHandlerTest, CodesWithTheSameNumberDoNotShareListeners) {
    LevelEventHandler::AddNewActionEvent(LevelEventCode::OnWinLevel, Note(&journal, "win"));
    LevelEventHandler::AddNewActionEvent(PlayerEventCode::OnLockControl, Note(&journal, "lock"));
    LevelEventHandler::AddNewActionEvent(GameplayEventCode::OnUnlockNewToilet, Note(&journal, "unlock"));

    LevelEventHandler::Invoke(GameplayEventCode::OnUnlockNewToilet);
    // A bus keyed by the number alone would have journalled "win" and "lock" as well.
    EXPECT_EQ(journal, (Journal{"unlock"}));
}

TEST_F(LevelEventHandlerTest, UnregisteredCodeOnlyRunsTheCompletionAction) {
    LevelEventHandler::Invoke(LevelEventCode::OnLoseLevel, Note(&journal, "done"));
    EXPECT_EQ(journal, (Journal{"done"}));
    // Raising a code does not create an entry for it.
    EXPECT_FALSE(LevelEventHandler::IsEventExist(LevelEventCode::OnLoseLevel));
}

TEST_F(LevelEventHandlerTest, RaiseRunsPlainListenersThenParameterListenersThenCompletion) {
    std::vector<engine::Object*> received;
    // Registered before the plain listeners on purpose: it still runs after them, so the kind of
    // listener decides first and registration order counts only within a kind.
    LevelEventHandler::AddNewActionEvent(
        LevelEventCode::OnWinLevel,
        LevelEventHandler::ParameterAction::Lambda(&received, [&received, this](EventParameters parameters) {
            journal.push_back("parameters");
            received.assign(parameters.begin(), parameters.end());
        }));
    const LevelEventHandler::Action first = Note(&journal, "first");
    LevelEventHandler::AddNewActionEvent(LevelEventCode::OnWinLevel, first);
    LevelEventHandler::AddNewActionEvent(LevelEventCode::OnWinLevel, Note(&journal, "second"));
    // The same action is added a second time and runs twice, giving first, second, first.
    LevelEventHandler::AddNewActionEvent(LevelEventCode::OnWinLevel, first);

    engine::Scene scene;
    engine::Object* objects[] = {&scene.CreateGameObject("a"), nullptr};
    LevelEventHandler::Invoke(LevelEventCode::OnWinLevel, Note(&journal, "done"), objects);

    EXPECT_EQ(journal, (Journal{"first", "second", "first", "parameters", "done"}));
    // The null parameter is handed on in its place, so listeners have to expect null entries.
    EXPECT_EQ(received, (std::vector<engine::Object*>{objects[0], nullptr}));
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(LevelEventHandlerTest, FailingListenerStopsThatRaiseOnlyAndIsLogged) {
    bool failing = true;
    LevelEventHandler::AddNewActionEvent(PlayerEventCode::OnLockControl, Fail(&failing));
    LevelEventHandler::AddNewActionEvent(PlayerEventCode::OnLockControl, Note(&journal, "second"));
    LevelEventHandler::AddNewActionEvent(PlayerEventCode::OnLockControl, Note(&journal, "third"));

    // The first listener throws and Invoke catches it. "second", "third" and the completion action
    // are all skipped, so the journal stays empty.
    EXPECT_NO_THROW(LevelEventHandler::Invoke(PlayerEventCode::OnLockControl, Note(&journal, "done")));
    EXPECT_TRUE(journal.empty());
    ASSERT_EQ(log.Lines().size(), 2u);
    // A failure takes two error lines: the member name of the code, then the exception's message.
    EXPECT_EQ(log.Lines()[0].text, "OnLockControl");
    EXPECT_EQ(log.Lines()[1].text, "Error: boom");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);

    // The failing listener was not dropped. With the flag cleared it passes quietly, and the same
    // registrations run to the end.
    failing = false;
    LevelEventHandler::Invoke(PlayerEventCode::OnLockControl, Note(&journal, "done"));
    EXPECT_EQ(journal, (Journal{"second", "third", "done"}));
}

TEST_F(LevelEventHandlerTest, RemoveActionSilencesTheCodeButKeepsItsEntry) {
    LevelEventHandler::AddNewActionEvent(LevelEventCode::OnWinLevel, Note(&journal, "win"));
    LevelEventHandler::AddNewActionEvent(LevelEventCode::OnWinLevel,
                                         LevelEventHandler::ParameterAction::Lambda(
                                             this, [this](EventParameters) { journal.push_back("params"); }));

    // Clears both kinds of listener but keeps the code known to the bus, so IsEventExist stays
    // true until RemoveAllAction. It therefore does not tell whether a raise will reach anyone.
    LevelEventHandler::RemoveAction(LevelEventCode::OnWinLevel);
    LevelEventHandler::Invoke(LevelEventCode::OnWinLevel);

    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(LevelEventHandler::IsEventExist(LevelEventCode::OnWinLevel));
    EXPECT_EQ(log.Lines().size(), 0u);

    LevelEventHandler::RemoveAllAction();
    EXPECT_FALSE(LevelEventHandler::IsEventExist(LevelEventCode::OnWinLevel));
}

TEST_F(LevelEventHandlerTest, RemoveActionLogsAMissingEntryAndStillRemovesTheOtherKind) {
    LevelEventHandler::AddNewActionEvent(PlayerEventCode::OnOpenControl,
                                         LevelEventHandler::ParameterAction::Lambda(
                                             this, [this](EventParameters) { journal.push_back("params"); }));

    // Only a parameter listener exists, so the plain entry is missing. That is logged as one
    // error, and the removal still goes on to the parameter listener.
    LevelEventHandler::RemoveAction(PlayerEventCode::OnOpenControl);
    LevelEventHandler::Invoke(PlayerEventCode::OnOpenControl);

    EXPECT_TRUE(journal.empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text.rfind("Error: ", 0), 0u);
    EXPECT_TRUE(log.Contains("OnOpenControl"));
}

// Registers one method of each kind with itself as the owner and never unregisters, leaving it to
// the bus to notice when the owner is destroyed.
class Listener : public engine::Component {
public:
    void OnCreate() override {
        LevelEventHandler::AddNewActionEvent<&Listener::Heard>(LevelEventCode::OnWinLevel, this);
        LevelEventHandler::AddNewActionEvent<&Listener::HeardWithParameters>(LevelEventCode::OnWinLevel,
                                                                             this);
    }
    void Heard() { ++heard; }
    void HeardWithParameters(EventParameters) { ++heard; }
    // Shared by both methods, so one raise adds 2.
    int heard = 0;
};

TEST_F(LevelEventHandlerTest, ListenersOfADestroyedOwnerAreSkipped) {
    engine::Scene scene;
    Listener& kept = scene.CreateGameObject("kept").AddComponent<Listener>();
    engine::GameObject& doomed = scene.CreateGameObject("doomed");
    const Listener& doomedListener = doomed.AddComponent<Listener>();

    scene.Destroy(doomed); // marked at once while playing, deleted at the end of the frame
    LevelEventHandler::Invoke(LevelEventCode::OnWinLevel);
    // Read before Step, which deletes the listener behind this reference. The object still exists
    // here, so the zero shows that being marked is enough to be skipped.
    EXPECT_EQ(doomedListener.heard, 0);
    scene.Step(0.5f);
    LevelEventHandler::Invoke(LevelEventCode::OnWinLevel);

    // Two raises times two listeners on the surviving object; the deleted one neither adds to the
    // count nor causes an error.
    EXPECT_EQ(kept.heard, 4);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(LevelEventHandlerTest, ListenerMayClearTheBusOrRaiseAgainDuringARaise) {
    LevelEventHandler::AddNewActionEvent(PlayerEventCode::OnLockControl, Note(&journal, "nested"));
    LevelEventHandler::AddNewActionEvent(LevelEventCode::OnWinLevel,
                                         LevelEventHandler::Action::Lambda(this, [this] {
                                             // The nested raise runs to its end first, so "nested"
                                             // comes ahead of "clearing" in the journal.
                                             LevelEventHandler::Invoke(PlayerEventCode::OnLockControl);
                                             journal.push_back("clearing");
                                             // Empties the bus while this very listener is
                                             // running, so the bus has to keep the action alive
                                             // until the call returns.
                                             LevelEventHandler::RemoveAllAction();
                                         }));
    LevelEventHandler::AddNewActionEvent(LevelEventCode::OnWinLevel, Note(&journal, "after clear"));

    LevelEventHandler::Invoke(LevelEventCode::OnWinLevel, Note(&journal, "done"));

    // "after clear" is missing because its registration went before its turn came, while the
    // completion action belongs to the call and still runs.
    EXPECT_EQ(journal, (Journal{"nested", "clearing", "done"}));
    EXPECT_FALSE(LevelEventHandler::IsEventExist(LevelEventCode::OnWinLevel));
}

} // namespace
