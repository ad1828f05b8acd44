/*
 * Checks how a runner that manages one routine at a time answers a new request, a stop, and being
 * deactivated. With Ignore a request is dropped while another routine runs; with Replace the
 * running one is stopped first. A started routine runs at once to its first wait and then goes on
 * by one step per scene step, so the journal shows how far each got.
 */
#include "flow/RoutineRunner.h"

#include "engine/core/Scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Tessmark::RoutineRunner;
using Behaviour = RoutineRunner::InteruptBehaviour;
using Journal = std::vector<std::string>;

// Notes "<label>:<step>" for each of its steps, one step per frame.
engine::Routine Steps(Journal& journal, std::string label, int steps) {
    for (int step = 0; step < steps; ++step) {
        journal.push_back(label + ":" + std::to_string(step));
        co_await engine::NextFrame();
    }
}

engine::Routine Forever() {
    for (;;)
        co_await engine::NextFrame();
}

class RoutineRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { scene.MakeCurrent(); }
    // Must come before runner: members are built in this order, and the runner is created during
    // construction, before SetUp.
    engine::Scene scene;
    RoutineRunner& runner = RoutineRunner::CreateRoutineRunner(false);
    Journal journal;
};

TEST_F(RoutineRunnerTest, CreatesItsOwnObject) {
    EXPECT_EQ(runner.gameObject().name(), "Routine-Runner");
    EXPECT_FALSE(runner.gameObject().keepAcrossScenes());
    EXPECT_TRUE(RoutineRunner::CreateRoutineRunner(true).gameObject().keepAcrossScenes());
}

TEST_F(RoutineRunnerTest, IgnoreDropsRequestsWhileBusyAndRunsOnceIdle) {
    runner.StartManagedRoutine(Steps(journal, "a", 2), Behaviour::Ignore);
    // Calling Steps does not run its body yet, so a dropped routine writes no entry at all.
    runner.StartManagedRoutine(Steps(journal, "b", 2), Behaviour::Ignore);
    EXPECT_TRUE(runner.IsRunning());
    scene.Step(0.02f);
    scene.Step(0.02f);
    EXPECT_FALSE(runner.IsRunning());

    runner.StartManagedRoutine(Steps(journal, "c", 1), Behaviour::Ignore);
    EXPECT_EQ(journal, (Journal{"a:0", "a:1", "c:0"}));
}

TEST_F(RoutineRunnerTest, ReplaceStopsTheRunningRoutineBeforeItsNextStep) {
    runner.StartManagedRoutine(Steps(journal, "a", 3), Behaviour::Replace);
    scene.Step(0.02f);
    runner.StartManagedRoutine(Steps(journal, "b", 2), Behaviour::Replace);
    for (int frame = 0; frame < 3; ++frame)
        scene.Step(0.02f);
    // a:2 is missing because a was replaced while waiting after a:1.
    EXPECT_EQ(journal, (Journal{"a:0", "a:1", "b:0", "b:1"}));
    EXPECT_FALSE(runner.IsRunning());
}

TEST_F(RoutineRunnerTest, StopClearsRunningWhetherBusyOrIdle) {
    runner.StopManagedRoutine();
    EXPECT_FALSE(runner.IsRunning());

    runner.StartManagedRoutine(Steps(journal, "a", 3), Behaviour::Ignore);
    runner.StopManagedRoutine();
    scene.Step(0.02f);
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_EQ(journal, (Journal{"a:0"}));
}

TEST_F(RoutineRunnerTest, RoutineThatReplacesItselfLeavesItsSuccessorRunning) {
    auto replacing = [](RoutineRunner& runner, Journal& journal) -> engine::Routine {
        co_await engine::NextFrame();
        runner.StartManagedRoutine(Steps(journal, "next", 3), Behaviour::Replace);
        journal.push_back("replaced");
    };
    runner.StartManagedRoutine(replacing(runner, journal), Behaviour::Replace);
    scene.Step(0.02f);
    // The successor's first step runs inside the start call, and the old routine then finishes its
    // own last line. Its end must not clear the running state of the successor.
    EXPECT_EQ(journal, (Journal{"next:0", "replaced"}));
    EXPECT_TRUE(runner.IsRunning());
    scene.Step(0.02f);
    EXPECT_EQ(journal.back(), "next:1");
}

TEST_F(RoutineRunnerTest, DeactivatingTheRunnerEndsItsRoutine) {
    runner.StartManagedRoutine(Forever(), Behaviour::Ignore);
    runner.gameObject().SetActive(false);
    EXPECT_FALSE(runner.IsRunning());
    runner.gameObject().SetActive(true);
    // Forever does not end by itself, so this Ignore request would be dropped if the runner still
    // counted as busy.
    runner.StartManagedRoutine(Steps(journal, "after", 1), Behaviour::Ignore);
    EXPECT_EQ(journal, (Journal{"after:0"}));
}

} // namespace
