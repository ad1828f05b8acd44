/*
 * Checks that a listener subscribed twice stays subscribed once after a single unsubscribe.
 */
#include "events/SubscriptionEvent.h"

#include <gtest/gtest.h>

namespace {

TEST(SubscriptionEventTest, UnsubscribeRemovesOneOccurrence) {
    Tessmark::SubscriptionEvent event;
    // Invoking with no listeners must do nothing.
    event.Invoke();

    int calls = 0;
    const auto listener = Tessmark::SubscriptionEvent::Listener::Lambda(&calls, [&calls] { ++calls; });
    event.Subscribe(listener);
    event.Subscribe(listener);
    event.Unsubscribe(listener);
    // This listener was not subscribed, so the count is unchanged.
    event.Unsubscribe(Tessmark::SubscriptionEvent::Listener::Lambda(&event, [] {}));
    event.Invoke();
    EXPECT_EQ(calls, 1);
}

} // namespace
