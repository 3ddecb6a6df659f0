// A clock set wrong elsewhere (a BIOS setup, another system): the readings
// after it continue the line shifted by the step, with the same rate. A table
// of histories: the step named with its size and the readings before it kept;
// one alone at the newest reading left unconfirmed; a change of rate that
// gathers the same seconds over the same span, a single misreading and a
// steady year named as what they are; and the rate offered back to the file
// only where the factor disagrees with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "model/drift_fit.h"
#include "model/setting_elsewhere.h"

namespace {

constexpr double DAY = 86400.0;
constexpr double PPM = 1e-6;
constexpr double START = 1799049600.0; /* 2027-01-04 08:00:00 UTC */

struct reading {
    double day;
    double error;  /* the uncorrected error, seconds */
};

// Readings of an RTC that gains rate_ppm, and from change_day change_ppm
// more, each moved by the offset of the same place: a person's reading, a
// blunder or a setting made elsewhere.
std::vector<reading> readings_of(double rate_ppm, double change_day, double change_ppm, const std::vector<double>& days,
                                 const std::vector<double>& offsets) {
    std::vector<reading> readings;
    for (std::size_t index = 0; index < days.size(); ++index) {
        double day = days[index];
        double error = (rate_ppm * day + change_ppm * std::max(0.0, day - change_day)) * PPM * DAY;
        readings.push_back({day, error + (index < offsets.size() ? offsets[index] : 0.0)});
    }
    return readings;
}

drift_history history_of(const std::vector<reading>& readings) {
    drift_history history = {};
    history.entries.push_back({ENTRY_INSTALL, "", START, 0, 0.0});
    for (const reading& each : readings) {
        history.entries.push_back({ENTRY_AUTO, "", START + (each.day - 0.4) * DAY, -3, -1000.0});
        history.entries.push_back({ENTRY_MANUAL, "", START + each.day * DAY, -std::lround(each.error), each.error});
    }
    return history;
}

const std::vector<double> DAYS = {7, 21, 61, 91, 121};
constexpr double NONE = 1e9; /* no change of rate */

struct setting_case {
    const char* name;
    std::vector<reading> readings;
    std::size_t set_at;  /* the first reading after the setting, the install counted; 0: none named */
    double step;         /* seconds the fit must find, to 0.5 s */
    bool maybe;          /* the newest alone far off: told, unconfirmed */
    bool rate_change;
    std::size_t blunders;
    double rate_ppm;     /* the recent rate, to 0.3 ppm (1 ppm with a change) */
};

TEST(SettingElsewhere, TableOfHistories) {
    const std::vector<double> noise = {0.2, -0.3, 0.1, -0.2, 0.3, -0.1};
    const setting_case cases[] = {
        {"set 300 s ahead a day before the correction that finds it", readings_of(23, NONE, 0, DAYS, {0, 0, 300, 300, 300}),
         3, 300, false, false, 0, 23},
        {"set 30 s behind a month before, read by a person",
         readings_of(-41, NONE, 0, DAYS, {0.2, -0.3, -29.9, -30.2, -29.7}), 3, -30, false, false, 0, -41},
        {"set 3000 s behind, two readings before, three after",
         readings_of(60, NONE, 0, {7, 21, 240, 270, 300}, {0.2, -0.3, -2999.9, -3000.2, -2999.7}), 3, -3000, false,
         false, 0, 60},
        {"a setting, and a misreading after it", readings_of(5, NONE, 0, {7, 21, 61, 91, 121, 151}, {0, 0, 300, 306, 300, 300}),
         3, 300, false, false, 1, 5},
        {"the newest reading alone off by 300 s: unconfirmed", readings_of(23, NONE, 0, {7, 21, 40, 61}, {0.2, -0.3, 0.1, 300}),
         0, 300, true, false, 0, 23},
        {"a change of rate gathering 300 s over the month before", readings_of(23, 31, 300 / (30 * DAY) / PPM, DAYS, noise),
         0, 0, false, true, 0, 23 + 300 / (30 * DAY) / PPM},
        {"a change of rate gathering 30 s over the month before", readings_of(-23, 31, -30 / (30 * DAY) / PPM, DAYS, noise),
         0, 0, false, true, 0, -23 - 30 / (30 * DAY) / PPM},
        {"a single misreading of 6 s", readings_of(23, NONE, 0, {7, 21, 61, 91, 121, 151}, {0.2, -0.3, 6.1, -0.2, 0.3}), 0,
         0, false, false, 1, 23},
        {"a steady year read by a person", readings_of(23, NONE, 0, {7, 21, 60, 120, 200, 260, 320}, noise), 0, 0, false,
         false, 0, 23},
    };
    for (const setting_case& item : cases) {
        SCOPED_TRACE(item.name);
        drift_history history = history_of(item.readings);
        drift_fit fit = {};
        fit_drift(&history, &fit);
        ASSERT_EQ(fit.status, FIT_DONE);
        EXPECT_EQ(fit.set_wrong_at, item.set_at);
        EXPECT_EQ(fit.set_wrong_maybe, item.maybe);
        if (item.set_at > 0 || item.maybe) {
            EXPECT_NEAR(fit.set_wrong_step, item.step, 0.5);
            EXPECT_EQ(setting_correction(&fit), -std::lround(fit.set_wrong_step));
            ASSERT_NE(setting_found_by(&fit), nullptr);
            EXPECT_EQ(setting_found_by(&fit)->entry->at, START + item.readings[item.set_at > 0 ? item.set_at - 1 : item.readings.size() - 1].day * DAY);
        } else {
            EXPECT_EQ(setting_found_by(&fit), nullptr);
        }
        if (item.set_at > 0) {
            /* the readings before it keep their standing; the line jumps by the step there */
            for (std::size_t index = 0; index < item.set_at; ++index) EXPECT_EQ(fit.points[index].verdict, POINT_USED);
            double found = fit.points[item.set_at].days;
            double before = fit.points[item.set_at - 1].days;
            double shift = fit_value(&fit, found) - fit_value(&fit, before) - fit.rate * (found - before) * DAY;
            EXPECT_NEAR(shift, item.step, 0.5);
            EXPECT_GT(fit.set_wrong_sigma, 0.0);
        }
        EXPECT_EQ(fit.rate_change, item.rate_change);
        EXPECT_EQ(fit.blunders, static_cast<int>(item.blunders));
        EXPECT_NEAR(fit.rate / PPM, item.rate_ppm, item.rate_change ? 1.0 : 0.3);
    }
}

// The rate the setting displaced is offered back only where the file's
// factor disagrees with it, and not while the setting is unconfirmed.
TEST(SettingElsewhere, DisplacedRateRestored) {
    drift_history history = history_of(readings_of(23, NONE, 0, DAYS, {0.2, -0.3, 300.1, 299.8, 300.3}));
    drift_fit fit = {};
    fit_drift(&history, &fit);
    ASSERT_EQ(fit.set_wrong_at, 3u);
    EXPECT_TRUE(restores_displaced_rate(&fit, 0.3, false));
    EXPECT_FALSE(restores_displaced_rate(&fit, 0.3, true));
    EXPECT_FALSE(restores_displaced_rate(&fit, 5.0, false));

    drift_history alone = history_of(readings_of(23, NONE, 0, {7, 21, 40, 61}, {0.2, -0.3, 0.1, 300}));
    fit_drift(&alone, &fit);
    EXPECT_FALSE(restores_displaced_rate(&fit, 0.3, false));
}

}  // namespace
