// The frame cap: frames never come faster than the cap allows, and without a cap nothing waits.

#include "app/FrameLimiter.h"

#include <gtest/gtest.h>

namespace {

using Clock = app::FrameLimiter::Clock;

double SecondsFor(app::FrameLimiter& limiter, int frames) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i)
        limiter.Wait();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(FrameLimiterTest, FramesNeverComeFasterThanTheCap) {
    for (int cap : {30, 60}) {
        app::FrameLimiter limiter;
        limiter.SetCap(cap);
        constexpr int kFrames = 12;
        // The first frame starts the pace; each one after it waits a whole period.
        EXPECT_GE(SecondsFor(limiter, kFrames), (kFrames - 1) / static_cast<double>(cap)) << cap;
    }
}

TEST(FrameLimiterTest, NoCapNeverWaits) {
    app::FrameLimiter limiter;
    limiter.SetCap(60);
    limiter.SetCap(0);
    EXPECT_EQ(limiter.cap(), 0);
    EXPECT_LT(SecondsFor(limiter, 1000), 0.5);
}

} // namespace
