// The automatic quality against a model of the frame's cost (a fixed part plus pixel work that
// goes with the render scale's square, heavier at higher levels, with seeded noise): it settles on
// the best rung that holds the cap, without pumping, and climbs back when the load goes.

#include "app/AutoQuality.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

struct Machine {
    std::vector<double> pixelSeconds; // per level at full scale
    double fixedSeconds = 0.004;
    double load = 1.0; // everything slower by this factor
    std::mt19937 random{7};

    float Frame(const app::AutoQuality& quality) {
        std::uniform_real_distribution<double> noise(0.9, 1.1);
        const double s = quality.scale();
        return static_cast<float>(load * noise(random) *
                                  (fixedSeconds + pixelSeconds[quality.level()] * s * s));
    }
};

struct Outcome {
    int changes = 0;
    int changesInLastHalf = 0;
    double meanLastHalf = 0.0;
};

Outcome Play(app::AutoQuality& quality, Machine& machine, int frames, int cap) {
    Outcome run;
    for (int i = 0; i < frames; ++i) {
        const float work = machine.Frame(quality);
        if (i >= frames / 2)
            run.meanLastHalf += work / (frames - frames / 2);
        if (quality.Update(work, cap)) {
            ++run.changes;
            run.changesInLastHalf += i >= frames / 2;
        }
    }
    return run;
}

TEST(AutoQualityTest, SettlesOnTheBestPictureThatHoldsTheCapAndStaysThere) {
    struct Case {
        const char* what;
        double load;
        size_t level;
        float scale;
    };
    // Levels Low, Medium, High: Medium costs 22 ms at full scale on the loaded machine.
    const Case cases[] = {
        {"a quiet machine keeps everything", 0.6, 1, 1.0f},
        {"some load costs render scale", 1.0, 1, 0.8f},
        {"heavy load gives up the level", 2.2, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine{{0.008, 0.018, 0.030}};
        machine.load = c.load;
        app::AutoQuality quality;
        quality.SetCeiling(3, 1);
        const Outcome run = Play(quality, machine, 60 * 60, 60); // a minute at 60 frames per second
        EXPECT_EQ(quality.level(), c.level);
        EXPECT_FLOAT_EQ(quality.scale(), c.scale);
        EXPECT_LE(run.changesInLastHalf, 2) << "the picture pumps";
        EXPECT_LT(run.meanLastHalf, 1.0 / 60) << "the cap is not held";
    }
}

TEST(AutoQualityTest, AFrameRateAtTheEdgeOfARungDoesNotMakeThePicturePump) {
    for (double load = 0.9; load < 1.5; load += 0.02) {
        Machine machine{{0.008, 0.018, 0.030}};
        machine.load = load;
        app::AutoQuality quality;
        quality.SetCeiling(3, 1);
        const Outcome run = Play(quality, machine, 60 * 120, 60);
        EXPECT_LE(run.changesInLastHalf, 2) << "load " << load;
    }
}

TEST(AutoQualityTest, ClimbsBackWhenTheLoadGoesAndNeverAboveThePlayersChoice) {
    Machine machine{{0.008, 0.018, 0.030}};
    machine.load = 2.2;
    app::AutoQuality quality;
    quality.SetCeiling(3, 1);
    Play(quality, machine, 60 * 30, 60);
    ASSERT_EQ(quality.level(), 0u);
    machine.load = 0.5;
    Play(quality, machine, 60 * 60, 60);
    EXPECT_EQ(quality.level(), 1u) << "never above the player's level";
    EXPECT_FLOAT_EQ(quality.scale(), 1.0f);

    quality.SetCeiling(3, 2);
    EXPECT_EQ(quality.level(), 2u) << "a new choice starts from itself";
    EXPECT_FLOAT_EQ(quality.scale(), 1.0f);
    EXPECT_FALSE(quality.Update(1.0f, 0)) << "no cap, nothing to hold";
}

} // namespace
