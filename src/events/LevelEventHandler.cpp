/*
 * Keeps two process-wide maps from event code to listener list, one for listeners without
 * parameters and one for those with them. Registering creates a code's list on first use, and
 * Invoke walks the plain list, then the parameter list, then the completion action. RemoveAction
 * empties the lists but keeps their entries, which is what IsEventExist looks for, while
 * RemoveAllAction drops the entries as well.
 */
#include "events/LevelEventHandler.h"

#include "engine/core/Log.h"

#include <exception>
#include <memory>
#include <string>
#include <unordered_map>

namespace Orvelle::Events {
namespace {

// Shared, so that a list removed by one of its own listeners lives until its raise has ended.
template <class List> using ListMap = std::unordered_map<EventCodeValue, std::shared_ptr<List>>;

ListMap<ActionEvent>& listActionEvent() {
    static ListMap<ActionEvent> map;
    return map;
}

ListMap<ParameterEvent>& listParamActionEvent() {
    static ListMap<ParameterEvent> map;
    return map;
}

// Uses find rather than operator[], so raising a code that nobody registered adds no entry and
// IsEventExist stays false for it. The returned shared_ptr is a reference of its own, which keeps
// the list alive while the caller uses it.
template <class List> std::shared_ptr<List> Find(const ListMap<List>& map, EventCodeValue eventID) {
    auto found = map.find(eventID);
    return found == map.end() ? nullptr : found->second;
}

template <class List, class Callback>
void Append(ListMap<List>& map, EventCodeValue eventID, const Callback& callback, engine::Object* owner) {
    // For a new code operator[] inserts a null pointer, which is filled right away.
    std::shared_ptr<List>& list = map[eventID];
    if (!list)
        list = std::make_shared<List>();
    if (owner)
        list->Subscribe(callback, *owner);
    else
        list->Subscribe(callback);
}

void LogFailure(EventCodeValue eventID, const char* message) {
    engine::Log::Error(eventID.memberName());
    engine::Log::Error(std::string("Error: ") + message);
}

} // namespace

void LevelEventHandler::AddNewActionEvent(EventCodeValue eventID, const Action& callback,
                                          engine::Object* owner) {
    Append(listActionEvent(), eventID, callback, owner);
}

void LevelEventHandler::AddNewActionEvent(EventCodeValue eventID, const ParameterAction& callback,
                                          engine::Object* owner) {
    Append(listParamActionEvent(), eventID, callback, owner);
}

void LevelEventHandler::Invoke(EventCodeValue eventID, const Action& onActionComplete,
                               EventParameters param) {
    try {
        if (std::shared_ptr<ActionEvent> actions = Find(listActionEvent(), eventID))
            actions->Invoke();
        // Looked up only after the plain listeners have run, so their changes count: if one of
        // them calls RemoveAllAction, no parameter list is found here, though the completion
        // action still runs.
        if (std::shared_ptr<ParameterEvent> parameterActions = Find(listParamActionEvent(), eventID))
            parameterActions->Invoke(param);
        if (onActionComplete)
            onActionComplete();
    } catch (const std::exception& failure) {
        LogFailure(eventID, failure.what());
    } catch (...) {
        // Catches thrown values that are not std::exception, such as an int, which would otherwise
        // reach the raiser.
        LogFailure(eventID, "unknown failure");
    }
}

bool LevelEventHandler::IsEventExist(EventCodeValue eventID) {
    return listActionEvent().contains(eventID) || listParamActionEvent().contains(eventID);
}

void LevelEventHandler::RemoveAction(EventCodeValue eventID) {
    std::shared_ptr<ActionEvent> actions = Find(listActionEvent(), eventID);
    std::shared_ptr<ParameterEvent> parameterActions = Find(listParamActionEvent(), eventID);
    if (actions)
        actions->Clear();
    if (parameterActions)
        parameterActions->Clear();
    // One absent side is enough to log, even though the other side was emptied. A code with only
    // plain listeners has them removed and logs "no listener with parameters was ever registered
    // for" and its name.
    if (!actions || !parameterActions) {
        const char* missing = !actions && !parameterActions ? "no listener"
                              : !actions                    ? "no listener without parameters"
                                                            : "no listener with parameters";
        engine::Log::Error(std::string("Error: ") + missing + " was ever registered for " +
                           eventID.memberName());
    }
}

void LevelEventHandler::RemoveAllAction() {
    // Emptied first, so a raise in progress calls none of them any more.
    for (auto& entry : listActionEvent())
        entry.second->Clear();
    for (auto& entry : listParamActionEvent())
        entry.second->Clear();
    // With the entries gone, IsEventExist is false for every code until something registers again.
    listActionEvent().clear();
    listParamActionEvent().clear();
}

} // namespace Orvelle::Events
