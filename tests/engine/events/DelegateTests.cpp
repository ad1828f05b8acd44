/*
 * Checks that a Delegate compares by target and function together, calls what it was bound to, and
 * hands back the result. Equality is covered by a table of pairs; calls are checked through the
 * state that the target leaves behind. Unsubscribing by an equal delegate, as the event tests do,
 * rests on this equality.
 */
#include "engine/events/Delegate.h"

#include <gtest/gtest.h>

namespace {

using Handler = engine::Delegate<void(int)>;

struct Counter {
    int total = 0;
    void Add(int v) { total += v; }
    void Sub(int v) { total -= v; }
};

struct Padding {
    virtual ~Padding() = default;
    int unused = 0;
};

// Counter is not the first base, so its address differs from the object's.
struct Room : Padding, Counter {};

int g_freeTotal = 0;
void AddFree(int v) {
    g_freeTotal += v;
}

TEST(Delegate, EqualExactlyWhenTargetAndFunctionAreTheSame) {
    Counter a, b;
    Room room;
    int local = 0;
    auto addTo = [&local](int v) { local += v; };
    // Both lambdas capture the same variable, but each lambda expression has a type of its own,
    // and that type tells their delegates apart.
    auto addTwiceTo = [&local](int v) { local += 2 * v; };

    struct Case {
        const char* what;
        Handler left, right;
        bool equal;
    };
    // In the derived case the Room pointer has to be converted to its Counter part before it is
    // stored, or the two addresses would differ.
    const Case cases[] = {
        {"same object and method", Handler::Of<&Counter::Add>(&a), Handler::Of<&Counter::Add>(&a), true},
        {"another object", Handler::Of<&Counter::Add>(&a), Handler::Of<&Counter::Add>(&b), false},
        {"another method", Handler::Of<&Counter::Add>(&a), Handler::Of<&Counter::Sub>(&a), false},
        {"through a derived pointer", Handler::Of<&Counter::Add>(&room),
         Handler::Of<&Counter::Add>(static_cast<Counter*>(&room)), true},
        {"same free function", Handler::Of<&AddFree>(), Handler::Of<&AddFree>(), true},
        {"lambda under the same token", Handler::Lambda(&a, addTo), Handler::Lambda(&a, addTo), true},
        {"lambda under another token", Handler::Lambda(&a, addTo), Handler::Lambda(&b, addTo), false},
        {"another lambda type", Handler::Lambda(&a, addTo), Handler::Lambda(&a, addTwiceTo), false},
        {"lambda against method", Handler::Lambda(&a, addTo), Handler::Of<&Counter::Add>(&a), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.left == c.right, c.equal) << c.what;
}

TEST(Delegate, CallsItsTarget) {
    Room room;
    Handler::Of<&Counter::Add> (&room)(5);
    EXPECT_EQ(room.total, 5);

    int local = 0;
    // The object passed first serves only as the identity; the lambda reaches its state through
    // the capture.
    Handler::Lambda(&room, [&local](int v) { local = v; })(7);
    EXPECT_EQ(local, 7);

    // The total is a global, so it is reset to make the check independent of earlier calls.
    g_freeTotal = 0;
    Handler::Of<&AddFree>()(3);
    EXPECT_EQ(g_freeTotal, 3);
    EXPECT_FALSE(Handler());
}

struct Reader {
    int value = 4;
    int Read() const { return value; }
};

TEST(Delegate, BindsConstMethodsAndReturnsTheirResult) {
    // The object is const, so binding must accept a pointer to const together with a const method.
    const Reader reader;
    auto read = engine::Delegate<int()>::Of<&Reader::Read>(&reader);
    EXPECT_EQ(read(), 4);
    EXPECT_EQ(read.target(), &reader);
}

} // namespace
