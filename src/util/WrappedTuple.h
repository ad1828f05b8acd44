/*
 * Holds two values and gives FieldCodec a specialisation that turns them into a JSON object and
 * back. Each half goes through the FieldCodec of its own type, so A and B both need one once the
 * pair is read or written.
 */
#pragma once
// A mutable pair (head, tail) that content can store: {"m_Head": ..., "m_Tail": ...}.

#include "engine/content/FieldCodec.h"

#include <string>
#include <utility>

namespace Orvelle::SerializedDataStructure {

template <class A, class B> class WrappedTuple {
public:
    // Default-made tuples exist only for storage to fill; code makes them with Create.
    WrappedTuple() = default;
    static WrappedTuple Create(A head, B tail) { return WrappedTuple(std::move(head), std::move(tail)); }

    const A& head() const { return m_Head; }
    void SetHead(A head) { m_Head = std::move(head); }
    const B& tail() const { return m_Tail; }
    void SetTail(B tail) { m_Tail = std::move(tail); }

private:
    WrappedTuple(A head, B tail) : m_Head(std::move(head)), m_Tail(std::move(tail)) {}
    // Lets the codec read into and write from the private members directly, without SetHead and
    // SetTail.
    friend struct engine::FieldCodec<WrappedTuple>;

    // The braces value-initialise: an int head that storage does not mention is 0 in a fresh
    // tuple, not indeterminate.
    A m_Head{};
    B m_Tail{};
};

} // namespace Orvelle::SerializedDataStructure

namespace engine {

template <class A, class B> struct FieldCodec<Orvelle::SerializedDataStructure::WrappedTuple<A, B>> {
    using Tuple = Orvelle::SerializedDataStructure::WrappedTuple<A, B>;

    static bool Read(const Json& j, Tuple& out, ReadContext& c) {
        if (!j.is_object()) {
            c.Error("expected an object, found " + detail::DescribeJson(j));
            return false;
        }
        // In the lines below, Read stands left of && so that it runs even after an earlier
        // failure; the other way round, short-circuiting would skip it.
        bool allRead = true;
        // Visits just the keys present, so a missing m_Head or m_Tail is no error and leaves that
        // half of out as it was. A bad field does not end the loop, so out can be partly filled
        // when the result is false.
        for (const auto& [name, value] : j.items()) {
            ReadContext::Scope scope(c, name);
            if (name == "m_Head")
                allRead = FieldCodec<A>::Read(value, out.m_Head, c) && allRead;
            else if (name == "m_Tail")
                allRead = FieldCodec<B>::Read(value, out.m_Tail, c) && allRead;
            else {
                c.Error("unknown field '" + name + "' on WrappedTuple");
                allRead = false;
            }
        }
        return allRead;
    }

    static Json Write(const Tuple& tuple) {
        return Json{{"m_Head", FieldCodec<A>::Write(tuple.m_Head)},
                    {"m_Tail", FieldCodec<B>::Write(tuple.m_Tail)}};
    }
};

} // namespace engine
