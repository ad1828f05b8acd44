/*
 * Checks the order in which an Event calls its handlers and what happens when the list changes, a
 * handler throws or an owner dies while a raise is running. Listeners write their letters into one
 * shared string, so a whole raise reads as a word such as "aba". The last test uses real scene
 * objects to show that subscriptions end with their owners.
 */
#include "engine/core/Scene.h"
#include "engine/events/Event.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

using Calls = std::string;
using Event = engine::Event<void(int)>;
using Handler = Event::Handler;

// Each listener appends its letter when called, then runs its action.
struct Listener {
    char letter;
    // Shared by all listeners of a test, which is what puts their letters in call order.
    Calls* calls;
    std::function<void()> action;
    void On(int) {
        calls->push_back(letter);
        if (action)
            action();
    }
    // Builds a new delegate on each call; it equals the earlier ones because target and method
    // match, so it serves to unsubscribe too. The listener must stay at its address while
    // subscribed.
    Handler handler() { return Handler::Of<&Listener::On>(this); }
};

class EventTest : public ::testing::Test {
protected:
    Listener Make(char letter) { return Listener{letter, &calls, {}}; }
    Calls Raise() {
        // Clearing first makes the result cover this raise alone.
        calls.clear();
        event.Invoke(0);
        return calls;
    }

    Event event;
    Calls calls;
};

TEST_F(EventTest, HandlersRunInSubscriptionOrderAndTwiceWhenSubscribedTwice) {
    Listener a = Make('a'), b = Make('b');
    event.Subscribe(a.handler());
    event.Subscribe(b.handler());
    event.Subscribe(a.handler());
    EXPECT_EQ(Raise(), "aba");
    EXPECT_EQ(event.Count(), 3u);

    EXPECT_TRUE(event.Unsubscribe(a.handler()));
    EXPECT_EQ(Raise(), "ab") << "the last occurrence goes";

    Listener absent = Make('x');
    EXPECT_FALSE(event.Unsubscribe(absent.handler()));
    EXPECT_EQ(Raise(), "ab");
}

TEST_F(EventTest, HandlerAddedDuringARaiseIsFirstCalledByTheNextRaise) {
    Listener a = Make('a'), b = Make('b');
    // Each raise adds another b: the second raise calls the b from the first and already adds the
    // next, which it does not call.
    a.action = [&] { event.Subscribe(b.handler()); };
    event.Subscribe(a.handler());
    EXPECT_EQ(Raise(), "a");
    EXPECT_EQ(Raise(), "ab");
}

TEST_F(EventTest, HandlerRemovedDuringARaiseIsNotCalledAnyMore) {
    Listener a = Make('a'), b = Make('b'), c = Make('c');
    // One removal hits a handler not yet reached, the other the handler now running; b in between
    // must be neither skipped nor called twice.
    a.action = [&] {
        event.Unsubscribe(c.handler());
        event.Unsubscribe(a.handler());
    };
    event.Subscribe(a.handler());
    event.Subscribe(b.handler());
    event.Subscribe(c.handler());
    EXPECT_EQ(Raise(), "ab");
    EXPECT_EQ(Raise(), "b");
    EXPECT_EQ(event.Count(), 1u);
}

TEST_F(EventTest, NestedRaiseRunsEveryHandlerAndLeavesTheListConsistent) {
    Listener a = Make('a'), b = Make('b'), c = Make('c');
    int depth = 0;
    b.action = [&] {
        // Only the first call of b raises again; without this guard the recursion would not end.
        if (depth++ == 0) {
            event.Unsubscribe(c.handler());
            event.Invoke(1);
        }
    };
    event.Subscribe(a.handler());
    event.Subscribe(b.handler());
    event.Subscribe(c.handler());
    // The outer raise calls a and b, and b's action then starts the inner one, which adds the
    // second "ab".
    EXPECT_EQ(Raise(), "abab") << "the inner raise runs a and b, and c is gone for both";
    // Any depth other than zero keeps b from raising again, so the next raise is a plain one.
    depth = 1;
    EXPECT_EQ(Raise(), "ab");
}

TEST_F(EventTest, ThrowingHandlerStopsTheRaiseReachesTheRaiserAndLeavesTheEventUsable) {
    Listener a = Make('a'), thrower = Make('t'), c = Make('c');
    thrower.action = [] { throw std::runtime_error("paper jam"); };
    event.Subscribe(a.handler());
    event.Subscribe(thrower.handler());
    event.Subscribe(c.handler());
    // Raise() would lose its return value to the exception, so the string is cleared and read
    // directly.
    calls.clear();
    EXPECT_THROW(event.Invoke(0), std::runtime_error);
    EXPECT_EQ(calls, "at");

    event.Unsubscribe(thrower.handler());
    // The removal must take effect at once, which shows that the event no longer counts the
    // aborted raise as running.
    EXPECT_EQ(event.Count(), 2u);
    EXPECT_EQ(Raise(), "ac");
}

TEST_F(EventTest, GuardedRaiseReportsEachFailureAndGoesOn) {
    Listener thrower = Make('t'), b = Make('b');
    thrower.action = [] { throw std::runtime_error("paper jam"); };
    event.Subscribe(thrower.handler());
    event.Subscribe(b.handler());
    event.Subscribe(thrower.handler());
    std::string failures;
    calls.clear();
    // The callback receives the text of each exception; the thrower is subscribed on both sides of
    // b, so going on after a failure shows in "tbt".
    event.InvokeGuarded([&failures](std::string_view message) { failures += std::string(message) + ";"; }, 0);
    EXPECT_EQ(calls, "tbt");
    EXPECT_EQ(failures, "paper jam;paper jam;");
}

TEST(ResultEvent, ReturnsTheLastHandlersResultOrTheDefaultWithoutHandlers) {
    engine::Event<int(int)> ask;
    // Without handlers the result is a value-initialised int, which is 0.
    EXPECT_EQ(ask.Invoke(1), 0);
    int token = 0;
    ask.Subscribe(engine::Delegate<int(int)>::Lambda(&token, [](int v) { return v + 1; }));
    ask.Subscribe(engine::Delegate<int(int)>::Lambda(&token, [](int v) { return v * 10; }));
    // Each handler gets the original argument, not the previous result: 4 gives 5, then 40, and
    // the last one wins.
    EXPECT_EQ(ask.Invoke(4), 40);
}

TEST_F(EventTest, CopyTakesTheHandlersButNeverARaiseInProgress) {
    Listener a = Make('a'), b = Make('b');
    Event other;
    other.Subscribe(b.handler());
    // Replaces the list of the event while it is being raised. The b that arrives this way waits
    // for the next raise, like any handler added midway.
    a.action = [&] { event = other; };
    event.Subscribe(a.handler());
    event.Subscribe(a.handler());
    EXPECT_EQ(Raise(), "a") << "the assignment replaced the second a";
    EXPECT_EQ(Raise(), "b");

    Event copy = event;
    EXPECT_EQ(copy.Count(), 1u);
}

} // namespace

// A component subscribed by method and one subscribed by a lambda under an owner: both
// subscriptions end with their owner, also when the owner dies during the raise.
class Counter : public engine::Component {
public:
    void On(int) { ++calls; }
    int calls = 0;
};

TEST(ScopedEvent, SubscriptionEndsWithItsOwner) {
    engine::Scene scene;
    Event event;
    Counter& byMethod = scene.CreateGameObject("a").AddComponent<Counter>();
    engine::GameObject& lambdaOwner = scene.CreateGameObject("b");
    int lambdaCalls = 0;
    int* counter = &lambdaCalls;
    // The target is itself a component, so no owner is named; the lambdas below pass theirs as a
    // second argument.
    event.Subscribe<&Counter::On>(&byMethod);
    event.Subscribe(Handler::Lambda(&lambdaOwner, [counter](int) { ++*counter; }), lambdaOwner);
    // The first handler destroys the second owner mid-raise: it must not be called any more.
    event.Subscribe(Handler::Lambda(&scene, [&scene, &lambdaOwner](int) { scene.Destroy(lambdaOwner); }));
    event.Subscribe(Handler::Lambda(&lambdaOwner, [counter](int) { ++*counter; }), lambdaOwner);

    event.Invoke(1);
    EXPECT_EQ(byMethod.calls, 1);
    EXPECT_EQ(lambdaCalls, 1) << "the subscription after the owner's death is not called";
    // Left are the method subscription and the destroying lambda, which was subscribed without an
    // owner.
    EXPECT_EQ(event.Count(), 2u);

    scene.Destroy(byMethod.gameObject());
    event.Invoke(2);
    EXPECT_EQ(event.Count(), 1u);
    EXPECT_EQ(lambdaCalls, 1);
}
