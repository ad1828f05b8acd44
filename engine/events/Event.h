#pragma once
// A list of delegates raised synchronously in subscription order.
// - Subscribing the same delegate twice calls it twice; Unsubscribe removes the last occurrence;
//   removing an absent delegate does nothing.
// - Raising never allocates. A handler added while the event is being raised is first called by
//   the next raise; a handler removed while it is being raised is not called any more.
// - A handler that throws stops the raise and the exception reaches the raiser; InvokeGuarded
//   instead reports the failure and goes on with the next handler.
// - For a result type other than void, Invoke returns the last handler's result (R{} with none).

#include <exception>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/events/Delegate.h"

namespace engine {

template <class Signature> class Event;

template <class R, class... Args> class Event<R(Args...)> {
public:
    using Handler = Delegate<R(Args...)>;

    Event() = default;
    // A copy has the handlers of the original, never its raise in progress.
    Event(const Event& other) { CopyHandlersOf(other); }
    Event& operator=(const Event& other) {
        if (this != &other) {
            Clear();
            CopyHandlersOf(other);
        }
        return *this;
    }

    void Subscribe(const Handler& handler) { m_handlers.push_back(handler); }
    template <auto Method, class T> void Subscribe(T* target) { Subscribe(Handler::template Of<Method>(target)); }

    bool Unsubscribe(const Handler& handler) {
        for (size_t i = m_handlers.size(); i-- > 0;) {
            if (m_handlers[i] == handler) {
                if (m_raising > 0) {
                    m_handlers[i] = Handler();
                    m_holes = true;
                } else {
                    m_handlers.erase(m_handlers.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return true;
            }
        }
        return false;
    }
    template <auto Method, class T> bool Unsubscribe(T* target) {
        return Unsubscribe(Handler::template Of<Method>(target));
    }

    R Invoke(Args... args) {
        RaiseScope scope(*this);
        const size_t count = m_handlers.size();
        if constexpr (std::is_void_v<R>) {
            for (size_t i = 0; i < count; ++i)
                if (Handler handler = m_handlers[i])
                    handler(args...);
        } else {
            R result{};
            for (size_t i = 0; i < count; ++i)
                if (Handler handler = m_handlers[i])
                    result = handler(args...);
            return result;
        }
    }
    R operator()(Args... args) { return Invoke(args...); }

    // Calls every handler even when some throw: each failure's message goes to onFailure.
    // Allocates nothing unless a handler fails.
    template <class OnFailure> void InvokeGuarded(OnFailure&& onFailure, Args... args) {
        static_assert(std::is_void_v<R>, "a guarded raise has no single result");
        RaiseScope scope(*this);
        const size_t count = m_handlers.size();
        for (size_t i = 0; i < count; ++i) {
            Handler handler = m_handlers[i];
            if (!handler)
                continue;
            try {
                handler(args...);
            } catch (const std::exception& failure) {
                onFailure(std::string_view(failure.what()));
            } catch (...) {
                onFailure(std::string_view("unknown exception"));
            }
        }
    }

    size_t Count() const {
        size_t n = 0;
        for (const Handler& h : m_handlers)
            n += static_cast<bool>(h);
        return n;
    }
    bool Empty() const { return Count() == 0; }
    void Clear() {
        if (m_raising > 0) {
            for (Handler& h : m_handlers)
                h = Handler();
            m_holes = true;
        } else {
            m_handlers.clear();
        }
    }

private:
    // Appends, so that a raise in progress on this event never reads past the end.
    void CopyHandlersOf(const Event& other) {
        for (const Handler& h : other.m_handlers)
            if (h)
                m_handlers.push_back(h);
    }

    struct RaiseScope {
        explicit RaiseScope(Event& e) : event(e) { ++event.m_raising; }
        ~RaiseScope() {
            if (--event.m_raising == 0 && event.m_holes) {
                std::erase_if(event.m_handlers, [](const Handler& h) { return !h; });
                event.m_holes = false;
            }
        }
        Event& event;
    };

    std::vector<Handler> m_handlers;
    int m_raising = 0;
    bool m_holes = false;
};

} // namespace engine
