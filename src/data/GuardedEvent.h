#pragma once
// A list of delegates raised synchronously in subscription order, with engine::Event's rules
// (subscribing twice calls twice, Unsubscribe removes the last occurrence, changes during a raise
// take effect as there), except for failures: a handler that throws is logged as one error line,
// "<source>: handler failed: <message>", and the raise goes on with the next handler. Listeners
// of a stored setting must not be able to stop each other or the code that changed it.
// Raising allocates nothing unless a handler fails.

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/events/Delegate.h"

template <class Signature> class GuardedEvent;

template <class... Args> class GuardedEvent<void(Args...)> {
public:
    using Handler = engine::Delegate<void(Args...)>;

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

    // source names the raiser in the log line of a failing handler.
    void Invoke(std::string_view source, Args... args) {
        RaiseScope scope(*this);
        const size_t count = m_handlers.size();
        for (size_t i = 0; i < count; ++i) {
            const Handler handler = m_handlers[i];
            if (!handler)
                continue;
            try {
                handler(args...);
            } catch (const std::exception& failure) {
                Report(source, failure.what());
            } catch (...) {
                Report(source, "unknown exception");
            }
        }
    }

    size_t Count() const {
        size_t n = 0;
        for (const Handler& h : m_handlers)
            n += static_cast<bool>(h);
        return n;
    }

private:
    struct RaiseScope {
        explicit RaiseScope(GuardedEvent& e) : event(e) { ++event.m_raising; }
        ~RaiseScope() {
            if (--event.m_raising == 0 && event.m_holes) {
                std::erase_if(event.m_handlers, [](const Handler& h) { return !h; });
                event.m_holes = false;
            }
        }
        GuardedEvent& event;
    };

    static void Report(std::string_view source, std::string_view message) {
        engine::Log::Error(std::string(source) + ": handler failed: " + std::string(message));
    }

    std::vector<Handler> m_handlers;
    int m_raising = 0;
    bool m_holes = false;
};
