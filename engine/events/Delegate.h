#pragma once
// A comparable callable: an object plus a member function, a free function, or a small lambda
// under a token. Two delegates are equal when they name the same target and the same function
// (for lambdas: the same token and lambda type), which is what makes "subscribe twice runs twice,
// unsubscribe removes one" exact. Delegates never allocate.
//
//   auto d = Delegate<void(int)>::Of<&Room::OnPaid>(room);
//   auto l = Delegate<void(int)>::Lambda(this, [this](int v) { ... });   // captures must be tiny

#include "engine/core/Log.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature> class Delegate;

namespace detail {
// The class that declares a member function, so that a delegate made through a derived-class
// pointer equals one made through a base-class pointer to the same object.
template <class M> struct DeclaringClass;
template <class C, class R, class... A> struct DeclaringClass<R (C::*)(A...)> { using type = C; };
template <class C, class R, class... A> struct DeclaringClass<R (C::*)(A...) const> { using type = const C; };
template <class C, class R, class... A> struct DeclaringClass<R (C::*)(A...) noexcept> { using type = C; };
template <class C, class R, class... A> struct DeclaringClass<R (C::*)(A...) const noexcept> {
    using type = const C;
};
} // namespace detail

template <class R, class... Args> class Delegate<R(Args...)> {
public:
    Delegate() = default;

    template <auto Method, class T> static Delegate Of(T* target) {
        using C = typename detail::DeclaringClass<decltype(Method)>::type;
        C* declaring = target; // the declaring sub-object's address is what identifies the target
        Delegate d;
        d.m_target = const_cast<void*>(static_cast<const void*>(declaring));
        d.m_thunk = &CallMethod<Method>;
        return d;
    }

    template <auto Function> static Delegate Of() {
        Delegate d;
        d.m_thunk = [](const Delegate&, Args... args) -> R { return Function(std::forward<Args>(args)...); };
        return d;
    }

    // The token (usually the subscriber) is what Unsubscribe matches on, together with the lambda type.
    template <class F> static Delegate Lambda(const void* token, F function) {
        static_assert(sizeof(F) <= kStorage && alignof(F) <= kStorageAlign,
                      "capture at most two pointers; keep larger state in the subscriber");
        static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                      "captures must be trivially copyable (pointers, numbers)");
        Delegate d;
        d.m_target = const_cast<void*>(token);
        new (d.m_storage) F(std::move(function));
        d.m_thunk = [](const Delegate& self, Args... args) -> R {
            return (*std::launder(reinterpret_cast<const F*>(self.m_storage)))(std::forward<Args>(args)...);
        };
        return d;
    }

    R operator()(Args... args) const {
        PLUMBROOK_ASSERT(m_thunk, "called an empty delegate; test it with operator bool first");
        return m_thunk(*this, std::forward<Args>(args)...);
    }
    explicit operator bool() const { return m_thunk != nullptr; }
    const void* target() const { return m_target; }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.m_thunk == b.m_thunk && a.m_target == b.m_target;
    }

private:
    using Thunk = R (*)(const Delegate&, Args...);

    // One per method, whatever pointer type the target was given as.
    template <auto Method> static R CallMethod(const Delegate& self, Args... args) {
        using C = typename detail::DeclaringClass<decltype(Method)>::type;
        return (static_cast<C*>(self.m_target)->*Method)(std::forward<Args>(args)...);
    }
    // Two 64-bit words: two pointers, or (where pointers are 32-bit, as in WebAssembly) a pointer and
    // a 64-bit number.
    static constexpr size_t kStorage = 16;
    static constexpr size_t kStorageAlign = 8;

    void* m_target = nullptr;
    Thunk m_thunk = nullptr;
    alignas(kStorageAlign) unsigned char m_storage[kStorage] = {};
};

} // namespace engine
