#include "flow/RoutineRunner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <stdexcept>

namespace Tessmark {

// Lives in the wrapper's frame: marks the runner busy, and idle again when the wrapper ends or is
// destroyed by a stop, unless a newer wrapper has started since. A routine that replaces itself
// keeps running until its next wait, and must not mark its successor idle when it then ends.
class RoutineRunner::ManagedRun {
public:
    explicit ManagedRun(RoutineRunner& runner) : m_runner(runner), m_run(++runner.m_runCount) {
        m_runner.isRunning = true;
    }
    ~ManagedRun() {
        if (m_runner.m_runCount == m_run)
            m_runner.isRunning = false;
    }
    ManagedRun(const ManagedRun&) = delete;
    ManagedRun& operator=(const ManagedRun&) = delete;

private:
    RoutineRunner& m_runner;
    uint32_t m_run;
};

RoutineRunner& RoutineRunner::CreateRoutineRunner(bool keepAcrossScenes) {
    engine::Scene* scene = engine::Scene::Current();
    if (!scene)
        throw std::runtime_error("RoutineRunner: no current scene to create \"Routine-Runner\" in");
    engine::GameObject& object = scene->CreateGameObject("Routine-Runner");
    if (keepAcrossScenes)
        object.SetKeepAcrossScenes(true);
    return object.AddComponent<RoutineRunner>();
}

void RoutineRunner::StartManagedRoutine(engine::Routine routine, InteruptBehaviour interuptBehaviour) {
    if (isRunning) {
        if (interuptBehaviour == InteruptBehaviour::Ignore)
            return;
        StopRoutine(currentRoutine);
        isRunning = false;
    }
    currentRoutine = StartRoutine(ManagedRoutineWrapper(std::move(routine)));
}

void RoutineRunner::StopManagedRoutine() {
    StopRoutine(currentRoutine);
    isRunning = false;
}

engine::Routine RoutineRunner::ManagedRoutineWrapper(engine::Routine routine) {
    ManagedRun run(*this);
    co_await routine;
}

} // namespace Tessmark
