#pragma once
// A no-argument event that content can bind listeners to: each authored listener names a target
// (scene object or component id), a registered method and, for methods that take one, an argument:
//   "OnUnlockRoom": [{"target": "door_a", "method": "GameObject.SetActive", "argument": true}]
// Code adds listeners with AddListener. Invoke calls the authored listeners first, in order, then
// the code listeners; a listener whose target was destroyed is skipped. Reading the field again (an
// override) replaces the authored listeners.

#include "engine/content/FieldCodec.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"

#include <string>
#include <vector>

namespace engine {

struct MethodInfo;
struct TypeInfo;

class SceneEvent {
public:
    struct Binding {
        Ref<Object> target;
        const TypeInfo* owner = nullptr;
        const MethodInfo* method = nullptr;
        Json argument;
        std::string text; // as authored: "Type.Method"
    };

    void AddListener(const Delegate<void()>& listener) { m_listeners.Subscribe(listener); }
    void RemoveListener(const Delegate<void()>& listener) { m_listeners.Unsubscribe(listener); }
    void RemoveAllListeners() { m_listeners.Clear(); }
    void Invoke();

    size_t bindingCount() const { return m_bindings.size(); }
    size_t listenerCount() const { return m_listeners.Count(); }
    const std::vector<Binding>& bindings() const { return m_bindings; }

private:
    friend struct FieldCodec<SceneEvent>;
    std::vector<Binding> m_bindings;
    Event<void()> m_listeners;
};

template <> struct FieldCodec<SceneEvent> {
    static bool Read(const Json& j, SceneEvent& out, ReadContext& c);
    static Json Write(const SceneEvent& event);
};

} // namespace engine
