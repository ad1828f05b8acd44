#pragma once
// Runs one managed routine at a time. A request while one runs either replaces it (the running
// routine is stopped before its next step) or is ignored. IsRunning() is true from the start of a
// managed routine until it ends, is stopped, is replaced, or stops with its runner's object.

#include "engine/content/EnumNames.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace Tessmark {

class RoutineRunner : public engine::Component {
public:
    enum class InteruptBehaviour { Replace = 0, Ignore = 1 };

    // A new object "Routine-Runner" in the current scene carrying a runner; throws
    // std::runtime_error when there is no current scene.
    static RoutineRunner& CreateRoutineRunner(bool keepAcrossScenes);

    bool IsRunning() const { return isRunning; }
    void StartManagedRoutine(engine::Routine routine, InteruptBehaviour interuptBehaviour);
    void StopManagedRoutine();

private:
    class ManagedRun;
    engine::Routine ManagedRoutineWrapper(engine::Routine routine);

    engine::RoutineHandle currentRoutine;
    bool isRunning = false;
    uint32_t m_runCount = 0; // tells a wrapper whether a newer one has taken over
};

} // namespace Tessmark

template <> struct engine::EnumNames<Tessmark::RoutineRunner::InteruptBehaviour> {
    using Behaviour = Tessmark::RoutineRunner::InteruptBehaviour;
    static constexpr std::pair<Behaviour, std::string_view> values[] = {{Behaviour::Replace, "Replace"},
                                                                        {Behaviour::Ignore, "Ignore"}};
};
