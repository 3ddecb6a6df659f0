// The drift fitted as two rates, the RTC's while the machine runs and while
// it is off: the time off of a span, synthetic desktop years whose two rates
// the fit must recover within the sigmas it states, years of one rate in
// which it must name none, readings whose share of time off never changes,
// and the moment it suggests for the next check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "model/drift_fit.h"
#include "model/next_check.h"
#include "model/rate_adoption.h"
#include "model/time_off.h"
#include "model/two_rates.h"

namespace {

constexpr double DAY = 86400.0;
constexpr double HOUR = 3600.0;
constexpr double PPM = 1e-6;
constexpr double START = 1799049600.0; /* 2027-01-04 08:00:00 UTC, a Monday: hour 0 of the years below */

TEST(TimeOff, OfASpan) {
    struct span_case {
        const char* name;
        interval_power span;
        double seconds;
        double variance;
    };
    const span_case cases[] = {
        {"known off counts whole", {7200, 50000, 0, true}, 50000, 0},
        {"an unknown night: off but for half the hour the timer leaves", {0, 0, 50000, true}, 50000 - 1800,
         3600.0 * 3600.0 / 12},
        {"an unknown stretch shorter than the hour", {0, 0, 1200, true}, 600, 1200.0 * 1200.0 / 12},
        {"known and unknown together", {100, 3000, 10000, true}, 3000 + 10000 - 1800, 3600.0 * 3600.0 / 12},
        {"lines without power fields: the whole span ran", {0, 50000, 50000, false}, 0, 0},
    };
    for (const span_case& item : cases) {
        SCOPED_TRACE(item.name);
        time_off off = time_off_of(&item.span);
        EXPECT_NEAR(off.seconds, item.seconds, 1e-9);
        EXPECT_NEAR(off.variance, item.variance, 1e-6);
        time_off total = {100.0, 1.0};
        add_time_off(&item.span, &total);
        EXPECT_NEAR(total.seconds, 100.0 + item.seconds, 1e-9);
        EXPECT_NEAR(total.variance, 1.0 + item.variance, 1e-6);
    }
}

// A year of a desktop PC, hour by hour: on weekdays from 07:00-10:00 for
// 8-14 h, off at weekends and for a 14-day holiday; the RTC gains
// running_ppm while on, off_ppm while off. Readings by hand at random hours
// while on, with a person's noise and a whole second's rounding; some nights
// leave no shutdown line, their off time unknown within the hour the timer
// leaves.

struct year_shape {
    int readings;        /* corrections by hand over the year */
    bool weekends_off;   /* false: only nights off, every day alike */
    bool same_hour;      /* each reading on a Wednesday at 12:00: the share of time off never changes */
    double unknown_share; /* of the stretches off, those with no shutdown line */
};

drift_history make_year(unsigned seed, double running_ppm, double off_ppm, const year_shape& shape) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> person(0.0, 0.3);
    int holiday = 60 + static_cast<int>(unit(random) * 240);
    /* each hour on or off, and the minutes the machine ran past its last line */
    std::vector<bool> on(365 * 24, false);
    for (int day = 0; day < 365; ++day) {
        int weekday = day % 7; /* 0 Monday */
        if (shape.weekends_off && (weekday >= 5 || (day >= holiday && day < holiday + 14))) continue;
        int from = 7 + static_cast<int>(unit(random) * 3);
        int hours = 8 + static_cast<int>(unit(random) * 7);
        for (int hour = from; hour < from + hours && hour < 24; ++hour) on[static_cast<std::size_t>(day * 24 + hour)] = true;
    }
    on[0] = true;
    std::vector<int> reading_hours;
    if (shape.same_hour) {
        for (int week = 1; static_cast<int>(reading_hours.size()) < shape.readings && week < 52; ++week) {
            int hour = (week * 7 + 2) * 24 + 12;
            if (on[static_cast<std::size_t>(hour)] && week % 5 == 0) reading_hours.push_back(hour);
        }
    } else {
        while (static_cast<int>(reading_hours.size()) < shape.readings) {
            int hour = 24 * 7 + static_cast<int>(unit(random) * (365 - 8) * 24);
            if (!on[static_cast<std::size_t>(hour)]) continue;
            bool taken = false;
            for (int other : reading_hours) taken = taken || std::abs(other - hour) < 24 * 5;
            if (!taken) reading_hours.push_back(hour);
        }
        std::sort(reading_hours.begin(), reading_hours.end());
    }
    drift_history history = {};
    history.entries.push_back({ENTRY_INSTALL, "", START, 0, 0.0});
    history.off_before.push_back({0.0, 0.0});
    time_off told = {0.0, 0.0};  /* as the journal tells it */
    double error = 0.0;
    std::size_t next = 0;
    int stretch_start = -1;
    for (int hour = 0; hour < 365 * 24 && next < reading_hours.size(); ++hour) {
        bool running = on[static_cast<std::size_t>(hour)];
        if (!running && stretch_start < 0) stretch_start = hour;
        if (running && stretch_start >= 0) {
            /* the stretch off ends at this boot: known to the second, or unknown after the last line */
            double length = (hour - stretch_start) * HOUR;
            double ran = 0.0;
            interval_power span = {0.0, length, 0.0, true};
            if (unit(random) < shape.unknown_share) {
                ran = unit(random) * TIMER_GAP_SECONDS;
                span = {0.0, 0.0, length, true};
            }
            error += (length - ran) * off_ppm * PPM + ran * running_ppm * PPM;
            add_time_off(&span, &told);
            history.stretches_off.push_back({START + stretch_start * HOUR, START + hour * HOUR, length});
            stretch_start = -1;
        }
        if (running && hour == reading_hours[next]) {
            /* read at the half hour */
            double read = error + HOUR / 2 * running_ppm * PPM + person(random) + (unit(random) - 0.5);
            history.entries.push_back({ENTRY_MANUAL, "", START + (hour + 0.5) * HOUR, -std::lround(read), read});
            history.off_before.push_back(told);
            ++next;
        }
        if (running) error += HOUR * running_ppm * PPM;
    }
    return history;
}

struct tally {
    int years;
    int running_1;
    int running_2;
    int off_1;
    int off_2;
    int average_1;
    int average_2;
    int named;
    int offered;
    int changes;
    int blunders;
};

// Counts, over seeds, how often each stated interval holds the truth.
tally over_years(unsigned first_seed, int years, bool same_rates, const year_shape& shape) {
    tally counts = {};
    std::mt19937 random(first_seed);
    std::uniform_real_distribution<double> drift(-60.0, 60.0);
    std::uniform_real_distribution<double> apart(-12.0, 12.0);
    for (int index = 0; index < years; ++index) {
        double running = drift(random);
        double off = same_rates ? running : running + apart(random);
        drift_history history = make_year(first_seed + static_cast<unsigned>(index) * 7919u, running, off, shape);
        drift_fit fit = {};
        fit_drift(&history, &fit);
        if (fit.status != FIT_DONE) continue;
        ++counts.years;
        auto within = [](double value, double truth, double sigma, double times) {
            return std::fabs(value - truth) <= times * sigma;
        };
        double share = fit.share_off;
        double average = (1.0 - share) * running + share * off;
        counts.running_1 += within(fit.rate_running / PPM, running, fit.rate_running_sigma / PPM, 1.0) ? 1 : 0;
        counts.running_2 += within(fit.rate_running / PPM, running, fit.rate_running_sigma / PPM, 2.0) ? 1 : 0;
        counts.off_1 += within(fit.rate_off / PPM, off, fit.rate_off_sigma / PPM, 1.0) ? 1 : 0;
        counts.off_2 += within(fit.rate_off / PPM, off, fit.rate_off_sigma / PPM, 2.0) ? 1 : 0;
        counts.average_1 += within(fit.rate / PPM, average, fit.rate_sigma / PPM, 1.0) ? 1 : 0;
        counts.average_2 += within(fit.rate / PPM, average, fit.rate_sigma / PPM, 2.0) ? 1 : 0;
        counts.named += fit.two_rates ? 1 : 0;
        counts.offered += two_rates_confirmed(&fit, fit.noise_sigma * fit.birge_ratio, false) ? 1 : 0;
        counts.changes += fit.rate_change ? 1 : 0;
        counts.blunders += fit.blunders > 0 || fit.unconfirmed ? 1 : 0;
    }
    return counts;
}

double share_of(int count, int years) { return static_cast<double>(count) / years; }

// Desktop years with rates while off 0-12 ppm either way from the rate
// while running: each stated 1-sigma holds the truth about two times in
// three, 2 sigma nineteen in twenty, and good readings are not taken for
// blunders or a change of rate.
TEST(TwoRates, DesktopYearsHoldWhatTheyClaim) {
    const year_shape shapes[] = {
        {8, true, false, 0.0},
        {8, true, false, 1.0}, /* no shutdown line ever: every stretch off unknown within the hour */
    };
    for (const year_shape& shape : shapes) {
        SCOPED_TRACE(shape.unknown_share);
        tally counts = over_years(11, 300, false, shape);
        ASSERT_GT(counts.years, 290);
        for (int one : {counts.running_1, counts.off_1}) {
            EXPECT_GE(share_of(one, counts.years), 0.60);
            EXPECT_LE(share_of(one, counts.years), 0.80);
        }
        /* the average is widened, too, by the changes of rate it might hold */
        EXPECT_GE(share_of(counts.average_1, counts.years), 0.60);
        EXPECT_LE(share_of(counts.average_1, counts.years), 0.86);
        for (int two : {counts.running_2, counts.off_2, counts.average_2}) {
            EXPECT_GE(share_of(two, counts.years), 0.91);
        }
        EXPECT_LE(share_of(counts.changes, counts.years), 0.02);
        EXPECT_LE(share_of(counts.blunders, counts.years), 0.02);
    }
}

// The same years with one rate, off as running: two rates are named in few,
// and offered (their difference shrunk by the odds) in a few more.
TEST(TwoRates, OneRateChosenWhereNothingDiffers) {
    tally counts = over_years(23, 300, true, {8, true, false, 0.0});
    ASSERT_GT(counts.years, 290);
    EXPECT_LE(share_of(counts.named, counts.years), 0.05);
    EXPECT_LE(share_of(counts.offered, counts.years), 0.25) << counts.offered;
    EXPECT_GE(share_of(counts.running_2, counts.years), 0.92);
    EXPECT_LE(share_of(counts.blunders, counts.years), 0.02);
}

// Readings whose share of time off is the same, 0.6 of the time since the
// install at each: they cannot tell the rates apart, whatever they are. The
// prior holds the difference to its own width instead of a blow-up, the
// average rate is known as well as one rate would be, and two rates are
// neither named nor confirmed.
TEST(TwoRates, CollinearSharesStayBounded) {
    const double noise[] = {0.2, -0.3, 0.1, -0.2, 0.3, -0.1, 0.2, -0.2};
    drift_history history = {};
    history.entries.push_back({ENTRY_INSTALL, "", START, 0, 0.0});
    history.off_before.push_back({0.0, 0.0});
    double share = 0.6;
    double running = 20.0;
    double off = 8.0;
    for (int index = 0; index < 8; ++index) {
        double elapsed = (index + 1) * 40.0 * DAY;
        double error = ((1.0 - share) * running + share * off) * PPM * elapsed + noise[index];
        history.entries.push_back({ENTRY_MANUAL, "", START + elapsed, -std::lround(error), error});
        history.off_before.push_back({share * elapsed, 0.0});
    }
    drift_fit fit = {};
    fit_drift(&history, &fit);
    ASSERT_EQ(fit.status, FIT_DONE);
    ASSERT_TRUE(fit.has_time_off);
    EXPECT_NEAR(fit.share_off, share, 1e-9);
    ASSERT_TRUE(std::isfinite(fit.difference_sigma));
    EXPECT_GE(fit.difference_sigma, 0.9 * OFF_RATE_PRIOR);
    EXPECT_LE(fit.difference_sigma, 1.6 * OFF_RATE_PRIOR);
    EXPECT_LT(std::fabs(fit.difference), 0.1 * PPM);
    EXPECT_NEAR(fit.rate / PPM, (1.0 - share) * running + share * off, 3.0 * fit.rate_sigma / PPM);
    EXPECT_LT(fit.rate_sigma / PPM, 0.1);
    EXPECT_FALSE(fit.two_rates);
    EXPECT_FALSE(two_rates_confirmed(&fit, 0.4, false));
    /* two rates in force are kept agreeing with the readings, at any odds */
    EXPECT_TRUE(two_rates_confirmed(&fit, 0.4, true));
}

// A wide difference over a year with a holiday and weekends is told apart
// and confirmed; the same history held to one rate, or one whose journal
// tells no time off, fits exactly as the fit of one rate always did.
TEST(TwoRates, ConfirmedWideDifferenceAndOneRateAsBefore) {
    drift_history history = make_year(3, 10.0, -2.0, {9, true, false, 0.0});
    drift_fit fit = {};
    fit_drift(&history, &fit);
    ASSERT_EQ(fit.status, FIT_DONE);
    EXPECT_TRUE(fit.two_rates);
    EXPECT_TRUE(two_rates_confirmed(&fit, 0.4, false));
    EXPECT_NEAR(fit.rate_running / PPM, 10.0, 3.0 * fit.rate_running_sigma / PPM);
    EXPECT_NEAR(fit.rate_off / PPM, -2.0, 3.0 * fit.rate_off_sigma / PPM);
    EXPECT_GT(fit.share_off, 0.5);
    EXPECT_LT(fit.share_off, 0.8);

    drift_history held = history;
    held.one_rate = true;
    drift_history untold = history;
    untold.off_before.clear();
    drift_fit held_fit = {};
    drift_fit untold_fit = {};
    fit_drift(&held, &held_fit);
    fit_drift(&untold, &untold_fit);
    for (const drift_fit* each : {&held_fit, &untold_fit}) {
        EXPECT_FALSE(each->has_time_off);
        EXPECT_FALSE(each->model.two_rates);
        EXPECT_FALSE(each->two_rates);
        EXPECT_EQ(free_parameters(&each->model), each->model.count);
    }
    EXPECT_EQ(held_fit.rate, untold_fit.rate);
    EXPECT_EQ(held_fit.rate_sigma, untold_fit.rate_sigma);
    EXPECT_EQ(held_fit.uncertainty_scale, untold_fit.uncertainty_scale);
    /* the one rate is the average, which the missing term widens */
    EXPECT_GT(held_fit.rate_sigma, fit.rate_sigma);
}

// The next check: a week on from last week's longest stretch off, or from
// the end of its longest stretch on, whichever differs more from the usual
// share; none without time off.
TEST(NextCheck, TheMomentThatTeachesMost) {
    drift_fit fit = {};
    fit.has_time_off = true;
    drift_history history = {};
    double now = START + 14 * DAY + 12 * HOUR; /* a Monday noon */
    /* off from 18:00 to 08:00, and over the weekends: on 10 h a weekday */
    for (int day = 4; day < 14; ++day) {
        if (day % 7 >= 5) continue;
        double from = START + day * DAY + 18 * HOUR;
        double length = day % 7 == 4 ? 62 * HOUR : 14 * HOUR;
        history.stretches_off.push_back({from, from + length, length});
    }
    struct plan_case {
        const char* name;
        double share;
        int reason;
        double at;
    };
    const plan_case cases[] = {
        {"a desktop: the Monday after the weekend off", 0.6, NEXT_AFTER_OFF,
         START + 21 * DAY + 8 * HOUR + CHECK_MARGIN_SECONDS},
        {"a machine almost always off: the end of the next day on, today", 0.98, NEXT_END_OF_ON,
         START + 14 * DAY + 18 * HOUR - CHECK_MARGIN_SECONDS},
    };
    for (const plan_case& item : cases) {
        SCOPED_TRACE(item.name);
        fit.share_off = item.share;
        next_check plan = {};
        plan_next_check(&history, &fit, now, &plan);
        EXPECT_EQ(plan.reason, item.reason);
        EXPECT_EQ(plan.at, item.at);
        EXPECT_GT(plan.at, now);
    }
    fit.has_time_off = false;
    next_check plan = {};
    plan_next_check(&history, &fit, now, &plan);
    EXPECT_EQ(plan.reason, NEXT_NONE);
}

// The adoption owes the error the fit tells within half a second, in the
// correction's sign (a clock ahead is owed a step back), and leaves a larger
// or unknown one to the person.
TEST(TwoRates, AdoptionOwesTheErrorWithinHalfASecond) {
    struct owed_case {
        double error;
        bool owed;
        double residue;
        double total;
    };
    const owed_case cases[] = {
        {0.3, true, -0.3, 0.3},   {-0.49, true, 0.49, -0.49}, {0.5, true, -0.5, 0.5},
        {0.51, false, 0.2, -0.2}, {-3.0, false, 0.2, -0.2},   {std::nan(""), false, 0.2, -0.2},
    };
    for (const owed_case& item : cases) {
        inf_record record = {};
        record.adj_residue = 0.2;
        record.adj_total = -0.2;
        EXPECT_EQ(owe_error_now(item.error, &record), item.owed) << item.error;
        EXPECT_DOUBLE_EQ(record.adj_residue, item.residue) << item.error;
        EXPECT_DOUBLE_EQ(record.adj_total, item.total) << item.error;
    }
}

}  // namespace
