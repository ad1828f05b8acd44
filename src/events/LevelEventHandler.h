#pragma once
// The process-wide event bus through which gameplay objects that do not know each other talk.
// Code registers listeners for an event code and raises codes; the lists live for the whole
// process, across scene loads.
//
// - Listeners of one code run in the order they were added; adding one twice runs it twice.
// - A raise runs the code's listeners without parameters, then those with parameters, then the
//   completion action. A failure anywhere stops the rest of that raise and is logged as two error
//   lines, the code's member name and then "Error: " and the message; it never reaches the raiser.
// - Listeners registered with an owner end when the owner is destroyed (an engine::Event
//   subscription scoped to it); components pass themselves, so they need not unregister.
// - Raising allocates nothing; listeners may raise further codes, which run to completion first.

#include "events/EventCodeValue.h"
#include "events/ParameterEvent.h"

#include <type_traits>

namespace Orvelle::Events {

class LevelEventHandler {
public:
    using Action = ActionEvent::Handler;
    using ParameterAction = ParameterEvent::Handler;

    LevelEventHandler() = delete;

    static void AddNewActionEvent(EventCodeValue eventID, const Action& callback,
                                  engine::Object* owner = nullptr);
    static void AddNewActionEvent(EventCodeValue eventID, const ParameterAction& callback,
                                  engine::Object* owner = nullptr);
    // A method of an engine object, owned by that object; methods taking EventParameters are
    // parameter listeners.
    template <auto Method, class T> static void AddNewActionEvent(EventCodeValue eventID, T* target) {
        static_assert(std::is_base_of_v<engine::Object, T>, "the target must be an engine object");
        if constexpr (std::is_invocable_v<decltype(Method), T*>)
            AddNewActionEvent(eventID, Action::template Of<Method>(target), target);
        else
            AddNewActionEvent(eventID, ParameterAction::template Of<Method>(target), target);
    }

    static void Invoke(EventCodeValue eventID, const Action& onActionComplete = {},
                       EventParameters param = {});

    // True once anything was registered for the code, even after its listeners were removed.
    static bool IsEventExist(EventCodeValue eventID);
    // Removes every listener of the code but keeps its entries. Logs one "Error: " line when the
    // code has no entry among the listeners without or with parameters.
    static void RemoveAction(EventCodeValue eventID);
    static void RemoveAllAction();
};

} // namespace Orvelle::Events
