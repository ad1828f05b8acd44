// The finished level left running: the autoplay bot buys every room and worker from an empty save,
// then plays on for one simulated hour (cleaning, stocking, collecting), and what the level holds
// stays flat: live customers, bills, rolls, money icons, tweens and routines change by at most 1%
// over the last half hour, by the straight line fitted through a sample every simulated second. A
// leak of any of them grows it; a chain that stops shrinks it. Set PLUMBROOK_AUTOPLAY_SOAK=1 to run
// it (about half a minute).

#include "AutoplayLevel.h"
#include "autoplay/AutoplayBot.h"
#include "staff/StaffMember.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

constexpr double kSoakSeconds = 3600.0;
constexpr double kJudgedSeconds = 1800.0;
constexpr double kMostBoughtAt = 3600.0;
constexpr double kMostChange = 0.01;
constexpr double kBlockSeconds = 60.0;

// One count sampled every simulated second of the judged half hour.
struct Series {
    explicit Series(const char* seriesName) : name(seriesName) {}
    const char* name;
    std::vector<double> t, value;

    // The straight line through the means of one-minute blocks (which takes out most of the
    // second-to-second correlation of the samples): its change over the judged half hour as a
    // fraction of the mean, and that change's standard error.
    struct Fit {
        double mean = 0, change = 0, error = 0;
    };
    Fit Judge() const {
        std::vector<double> bt, bv;
        for (size_t first = 0; first < t.size();) {
            size_t last = first;
            double sumT = 0, sumV = 0;
            while (last < t.size() && t[last] - t[first] < kBlockSeconds) {
                sumT += t[last];
                sumV += value[last];
                ++last;
            }
            bt.push_back(sumT / static_cast<double>(last - first));
            bv.push_back(sumV / static_cast<double>(last - first));
            first = last;
        }
        const double n = static_cast<double>(bt.size());
        double meanT = 0, meanV = 0;
        for (size_t i = 0; i < bt.size(); ++i) {
            meanT += bt[i] / n;
            meanV += bv[i] / n;
        }
        double stt = 0, stv = 0;
        for (size_t i = 0; i < bt.size(); ++i) {
            stt += (bt[i] - meanT) * (bt[i] - meanT);
            stv += (bt[i] - meanT) * (bv[i] - meanV);
        }
        const double slope = stv / stt;
        double residuals = 0;
        for (size_t i = 0; i < bt.size(); ++i) {
            const double off = bv[i] - meanV - slope * (bt[i] - meanT);
            residuals += off * off;
        }
        const double slopeError = std::sqrt(residuals / (n - 2.0) / stt);
        Fit fit;
        fit.mean = meanV;
        if (meanV > 0.0) {
            fit.change = slope * kJudgedSeconds / meanV;
            fit.error = slopeError * kJudgedSeconds / meanV;
        }
        return fit;
    }
};

int Taken(const nlohmann::json& dump, const char* pool) {
    return dump["pools"]["taken"].value(pool, 0);
}

TEST(AutoplaySoak, AnHourAfterTheLastPurchaseTheLevelHoldsNoMoreAndNoLess) {
    if (!std::getenv("PLUMBROOK_AUTOPLAY_SOAK"))
        GTEST_SKIP() << "set PLUMBROOK_AUTOPLAY_SOAK=1 to soak the level for a simulated hour";
    AutoplayLevel level;
    autoplay::AutoplayBot bot(level.assets());
    bot.PlayOnAfterLastPurchase();
    bot.Attach(level.scene());
    level.PlayFrom(bot);
    ASSERT_TRUE(level.Load());

    std::array<Series, 6> series = {Series("customers"), Series("bills"),  Series("rolls"),
                                    Series("icons"),     Series("tweens"), Series("routines")};
    double boughtAt = -1.0, nextSample = 0.0;
    std::vector<StaffMember*> workers;
    for (uint64_t frame = 1;; ++frame) {
        level.Frame();
        bot.AfterFrame(frame, std::numeric_limits<double>::max());
        ASSERT_EQ(bot.state(), autoplay::RunState::Playing) << bot.endLine();
        const double now = level.scene().time().time;
        if (boughtAt < 0.0) {
            ASSERT_LT(now, kMostBoughtAt) << "everything bought within the hour";
            boughtAt = bot.sessionSeconds();
            continue;
        }
        if (now - boughtAt >= kSoakSeconds)
            break;
        if (now - boughtAt < kSoakSeconds - kJudgedSeconds || now < nextSample)
            continue;
        nextSample = now + 1.0;
        const nlohmann::json dump = bot.DumpState(frame);
        int billsShown = 0, rollsShown = 0;
        for (const nlohmann::json& room : dump["rooms"]) {
            billsShown += room["billsShown"].get<int>();
            rollsShown += room["rollsShown"].get<int>();
        }
        const int bills = Taken(dump, "money_pool");
        const int rolls =
            Taken(dump, "toilet_paper_pool") + Taken(dump, "toilet_paper_without_hinge_joint_pool");
        int rollsCarried = dump["player"]["stack"].get<int>();
        workers.clear();
        level.scene().FindObjectsOfType(workers, true);
        for (const StaffMember* worker : workers)
            rollsCarried += worker->carriedCount();
        // Every bill taken lies on a pile (or flies to one), every roll taken is in a room or carried
        // by the player or a runner.
        EXPECT_EQ(bills, billsShown) << "t=" << now;
        EXPECT_EQ(rolls, rollsShown + rollsCarried) << "t=" << now;
        const std::array<double, 6> values = {static_cast<double>(dump["customers"].size()),
                                              static_cast<double>(bills),
                                              static_cast<double>(rolls),
                                              static_cast<double>(Taken(dump, "money_icon_pool")),
                                              dump["tweens"].get<double>(),
                                              dump["routines"].get<double>()};
        for (size_t k = 0; k < series.size(); ++k) {
            series[k].t.push_back(now);
            series[k].value.push_back(values[k]);
        }
    }
    std::printf("soak: everything bought at t=%.0f, then %.0f s played on\n", boughtAt, kSoakSeconds);
    for (const Series& s : series) {
        const Series::Fit fit = s.Judge();
        std::printf(
            "soak: %-9s mean %7.1f  change over the last half hour %+6.2f%% (standard error %.2f%%)\n",
            s.name, fit.mean, 100.0 * fit.change, 100.0 * fit.error);
        // Within 1%, beyond what the sampling of a half hour can tell apart from no change.
        EXPECT_LE(std::abs(fit.change), kMostChange + 2.0 * fit.error) << s.name;
    }
}

} // namespace
