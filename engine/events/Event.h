#pragma once
// A list of delegates raised synchronously in subscription order.
// - Subscribing the same delegate twice calls it twice; Unsubscribe removes the last occurrence;
//   removing an absent delegate does nothing.
// - A subscription may be scoped to an owner (any engine Object): it ends when the owner is
//   destroyed, without an Unsubscribe. A method of an engine Object is always scoped to that
//   object, so a component's subscriptions end with it and a raise never calls into a dead one.
// - Raising never allocates. A handler added while the event is being raised is first called by
//   the next raise; a handler removed while it is being raised is not called any more (see PassList).
// - A handler that throws stops the raise and the exception reaches the raiser; InvokeGuarded
//   instead reports the failure and goes on with the next handler.
// - For a result type other than void, Invoke returns the last handler's result (R{} with none).

#include "engine/core/PassList.h"
#include "engine/core/Ref.h"
#include "engine/events/Delegate.h"

#include <exception>
#include <string_view>
#include <type_traits>

namespace engine {

template <class Signature> class Event;

template <class R, class... Args> class Event<R(Args...)> {
public:
    using Handler = Delegate<R(Args...)>;

    Event() = default;
    // A copy has the live handlers of the original, never its raise in progress.
    Event(const Event& other) { CopyHandlersOf(other); }
    Event& operator=(const Event& other) {
        if (this != &other) {
            Clear();
            CopyHandlersOf(other);
        }
        return *this;
    }

    void Subscribe(const Handler& handler) { Add({handler, {}, false}); }
    // Ends by itself once owner is destroyed.
    void Subscribe(const Handler& handler, const Object& owner) {
        Add({handler, Ref<Object>(const_cast<Object*>(&owner)), true});
    }
    template <auto Method, class T> void Subscribe(T* target) {
        if constexpr (std::is_base_of_v<Object, T>)
            Subscribe(Handler::template Of<Method>(target), *target);
        else
            Subscribe(Handler::template Of<Method>(target));
    }

    bool Unsubscribe(const Handler& handler) {
        return m_entries.RemoveLast([&](const Entry& entry) { return entry.handler == handler; });
    }
    template <auto Method, class T> bool Unsubscribe(T* target) {
        return Unsubscribe(Handler::template Of<Method>(target));
    }

    R Invoke(Args... args) {
        if constexpr (std::is_void_v<R>) {
            m_entries.ForEach([&](const Entry& entry) {
                Handler handler = entry.handler; // the call may add handlers and so move the entry
                handler(args...);
            });
            m_entries.CompactIfIdle();
        } else {
            R result{};
            m_entries.ForEach([&](const Entry& entry) {
                Handler handler = entry.handler;
                result = handler(args...);
            });
            m_entries.CompactIfIdle();
            return result;
        }
    }
    R operator()(Args... args) { return Invoke(args...); }

    // Calls every handler even when some throw: each failure's message goes to onFailure.
    // Allocates nothing unless a handler fails.
    template <class OnFailure> void InvokeGuarded(OnFailure&& onFailure, Args... args) {
        static_assert(std::is_void_v<R>, "a guarded raise has no single result");
        m_entries.ForEach([&](const Entry& entry) {
            Handler handler = entry.handler;
            try {
                handler(args...);
            } catch (const std::exception& failure) {
                onFailure(std::string_view(failure.what()));
            } catch (...) {
                onFailure(std::string_view("unknown exception"));
            }
        });
        m_entries.CompactIfIdle();
    }

    // Live subscriptions: neither removed nor ended with their owner.
    size_t Count() const { return m_entries.LiveCount(); }
    bool Empty() const { return Count() == 0; }
    void Clear() { m_entries.Clear(); }

private:
    struct Entry {
        Handler handler;
        Ref<Object> owner;
        bool scoped = false;
        explicit operator bool() const { return handler && (!scoped || owner); }
    };

    void Add(Entry entry) {
        // Subscriptions of dead owners are dropped here too, so an event nobody raises stays small.
        if (!m_entries.walking())
            m_entries.Compact();
        m_entries.Add(std::move(entry));
    }
    void CopyHandlersOf(const Event& other) {
        for (const Entry& entry : other.m_entries.items())
            if (entry)
                m_entries.Add(entry);
    }

    PassList<Entry> m_entries;
};

} // namespace engine
