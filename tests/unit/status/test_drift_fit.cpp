// The drift fitted over the corrections by hand: a table of histories whose
// readings lie on known lines, with a blunder, a change of rate or a newest
// reading that disagrees, and too few to fit; then random drifts read with a
// person's noise, over which the fit's rate, its uncertainty and its
// residuals must hold what they claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "model/drift_fit.h"

namespace {

constexpr double DAY = 86400.0;
constexpr double PPM = 1e-6;
constexpr double START = 1799049600.0; /* 2027-01-04 08:00:00 UTC */
constexpr int NO_START = -1;            /* a journal that begins with no install */

struct reading {
    double day;    /* since the start */
    double error;  /* the uncorrected error, seconds */
};

// Readings of an RTC that gains rate_ppm from a start at no error.
std::vector<reading> on_line(double rate_ppm, const std::vector<double>& days) {
    std::vector<reading> readings;
    for (double day : days) readings.push_back({day, rate_ppm * PPM * day * DAY});
    return readings;
}

// Readings of one that gains early_ppm up to change_day and late_ppm after it.
std::vector<reading> on_two_lines(double early_ppm, double change_day, double late_ppm,
                                  const std::vector<double>& days) {
    std::vector<reading> readings;
    for (double day : days) {
        double early = std::min(day, change_day);
        double late = std::max(day - change_day, 0.0);
        readings.push_back({day, (early_ppm * early + late_ppm * late) * PPM * DAY});
    }
    return readings;
}

// The readings with each error moved by the offset of the same place: a
// person's reading, or a blunder.
std::vector<reading> moved(std::vector<reading> readings, const std::vector<double>& offsets) {
    for (std::size_t index = 0; index < readings.size() && index < offsets.size(); ++index) {
        readings[index].error += offsets[index];
    }
    return readings;
}

// A history of the readings from a start at day 0 (or none), an automatic
// step and a fold before each reading; those two tell what skewadj believed,
// far from any reading, and must not be taken for one.
drift_history history_of(int start, const std::vector<reading>& readings) {
    drift_history history = {};
    if (start != NO_START) history.entries.push_back({start, "", START, start == ENTRY_SETTING ? 3600 : 0, 0.0});
    for (const reading& each : readings) {
        history.entries.push_back({ENTRY_AUTO, "", START + (each.day - 0.4) * DAY, -3, -1000.0});
        history.entries.push_back({ENTRY_FOLD, "", START + (each.day - 0.2) * DAY, 40, 1000.0});
        long step = -std::lround(each.error);
        history.entries.push_back({ENTRY_MANUAL, "", START + each.day * DAY, step, each.error});
    }
    return history;
}

const std::vector<double> YEAR = {7, 21, 60, 120, 200, 260, 320};
/* a person's readings off a reference */
const std::vector<double> NOISE = {0.2, -0.3, 0.1, -0.2, 0.3, -0.1, 0.2, -0.2};

struct fit_case {
    const char* name;
    int start;
    std::vector<reading> readings;
    int status;
    double rate_ppm;     /* the recent rate */
    double within_ppm;   /* how near the fit's rate must come */
    bool rate_change;
    double change_day;
    double earlier_ppm;
    /* the readings the fit must leave out, by index among the readings (the
       start's not counted), and whether the last is only unconfirmed */
    std::vector<std::size_t> blunders;
    bool unconfirmed;
};

TEST(DriftFit, TableOfHistories) {
    /* name, start, readings | status, recent rate and how near, a change, its
       day and the rate before it, the readings left out, the last unconfirmed */
    const fit_case cases[] = {
        {"a steady gain read exactly", ENTRY_INSTALL, on_line(23, YEAR), FIT_DONE, 23, 1e-6, false, 0, 0, {}, false},
        {"a steady loss read exactly", ENTRY_INSTALL, on_line(-41.5, {3, 10, 30, 45, 90}), FIT_DONE, -41.5, 1e-6,
         false, 0, 0, {}, false},
        {"the install and two readings are enough", ENTRY_INSTALL, on_line(-10, {30, 60}), FIT_DONE, -10, 1e-6, false,
         0, 0, {}, false},
        {"a steady gain read by a person", ENTRY_INSTALL, moved(on_line(23, YEAR), NOISE), FIT_DONE, 23, 0.1, false, 0,
         0, {}, false},
        {"a history begun at a setting, as at an install", ENTRY_SETTING, moved(on_line(23, YEAR), NOISE), FIT_DONE, 23,
         0.1, false, 0, 0, {}, false},
        {"readings with no install: the line's start is free", NO_START,
         moved(on_line(17, {10, 40, 80, 150}), {30.0, 30.0, 30.0, 30.0}), FIT_DONE, 17, 1e-6, false, 0, 0, {}, false},
        {"a blunder among good readings", ENTRY_INSTALL,
         moved(on_line(23, YEAR), {0.2, -0.3, 0.1, 5.2, 0.3, -0.1, 0.2}), FIT_DONE, 23, 0.1, false, 0, 0, {3}, false},
        {"a blunder at the first reading", ENTRY_INSTALL, moved(on_line(-35, YEAR), {-8.0}), FIT_DONE, -35, 1e-6,
         false, 0, 0, {0}, false},
        {"two blunders", ENTRY_INSTALL, moved(on_line(5, YEAR), {0, 12.0, 0, 0, -9.0}), FIT_DONE, 5, 1e-6, false, 0, 0,
         {1, 4}, false},
        {"the newest reading disagreeing", ENTRY_INSTALL, moved(on_line(23, YEAR), {0, 0, 0, 0, 0, 0, 6.0}), FIT_DONE,
         23, 1e-6, false, 0, 0, {6}, true},
        {"a blunder, and the newest disagreeing", ENTRY_INSTALL,
         moved(on_line(23, YEAR), {0.2, -0.3, 7.0, -0.2, 0.3, -0.1, -6.0}), FIT_DONE, 23, 0.1, false, 0, 0, {2, 6},
         true},
        {"a change of rate between readings", ENTRY_INSTALL, on_two_lines(20, 150, -10, {30, 60, 120, 200, 260, 330}),
         FIT_DONE, -10, 1e-6, true, 150, 20, {}, false},
        {"a change of rate at a reading", ENTRY_INSTALL, on_two_lines(15, 120, 30, {40, 80, 120, 200, 280}), FIT_DONE,
         30, 1e-6, true, 120, 15, {}, false},
        {"a change of rate at a reading read a little low", ENTRY_INSTALL,
         moved(on_two_lines(15, 120, 30, {40, 80, 120, 200, 280, 360}), {0, 0, -0.3}), FIT_DONE, 30, 0.05, true, 120,
         15, {}, false},
        {"a change of rate read by a person", ENTRY_INSTALL,
         moved(on_two_lines(23, 180, 15, {7, 21, 60, 200, 260, 320}), NOISE), FIT_DONE, 15, 0.3, true, 180, 23, {},
         false},
        {"a change with two readings each side of it", ENTRY_INSTALL, on_two_lines(10, 75, -20, {30, 60, 90, 150}),
         FIT_DONE, -20, 1e-6, true, 75, 10, {}, false},
        {"a change with two readings after it", ENTRY_INSTALL, on_two_lines(-5, 100, 25, {20, 50, 90, 130, 170}),
         FIT_DONE, 25, 1e-6, true, 100, -5, {}, false},
        {"a change at the newest reading: too soon to tell", ENTRY_INSTALL,
         on_two_lines(-5, 100, 25, {20, 50, 90, 130}), FIT_DONE, -5, 1e-6, false, 0, 0, {3}, true},
        {"the install and one reading", ENTRY_INSTALL, on_line(23, {30}), FIT_TOO_FEW, 0, 0, false, 0, 0, {}, false},
        {"the install alone", ENTRY_INSTALL, {}, FIT_TOO_FEW, 0, 0, false, 0, 0, {}, false},
        {"a setting and one reading", ENTRY_SETTING, on_line(23, {30}), FIT_TOO_FEW, 0, 0, false, 0, 0, {}, false},
        {"two readings with no install", NO_START, on_line(23, {30, 60}), FIT_TOO_FEW, 0, 0, false, 0, 0, {}, false},
        {"no history", NO_START, {}, FIT_TOO_FEW, 0, 0, false, 0, 0, {}, false},
    };
    for (const fit_case& item : cases) {
        SCOPED_TRACE(item.name);
        drift_history history = history_of(item.start, item.readings);
        drift_fit fit = {};
        fit_drift(&history, &fit);
        ASSERT_EQ(fit.status, item.status);
        std::size_t first = item.start == NO_START ? 0 : 1;
        ASSERT_EQ(fit.points.size(), item.readings.size() + first);
        EXPECT_EQ(fit.by_hand, static_cast<int>(item.readings.size()));
        if (fit.status != FIT_DONE) continue;

        EXPECT_EQ(fit.origin, fit.points.front().entry->at);
        EXPECT_EQ(fit.points.front().entry->kind, item.start == NO_START ? ENTRY_MANUAL : item.start);
        /* a change's rates are averaged over its possible dates: even on exact
           lines they lie within their sigma of the truth, no closer */
        double within = item.rate_change ? std::max(item.within_ppm, fit.rate_sigma / PPM) : item.within_ppm;
        EXPECT_NEAR(fit.rate / PPM, item.rate_ppm, within);
        EXPECT_TRUE(std::isfinite(fit.rate_sigma));
        EXPECT_GT(fit.rate_sigma, 0.0);
        /* an unconfirmed newest reading widens the interval to cover a change */
        if (!item.unconfirmed) {
            EXPECT_LT(fit.rate_sigma / PPM, 0.5);
        }
        EXPECT_EQ(fit.rate_change, item.rate_change);
        if (item.rate_change) {
            EXPECT_NEAR((fit.change_at - START) / DAY, item.change_day, 3.0);
            double earlier_within = 3 * item.within_ppm + 3 * fit.earlier_rate_sigma / PPM;
            EXPECT_NEAR(fit.earlier_rate / PPM, item.earlier_ppm, earlier_within);
            EXPECT_GT(fit.earlier_rate_sigma, 0.0);
            /* the two rates meet: the fitted error has no jump where they change */
            double knot = fit.model.knot;
            EXPECT_NEAR(fit_value(&fit, knot - 1e-6), fit_value(&fit, knot + 1e-6), 1e-3);
        }

        int blunders = 0;
        for (std::size_t index = 0; index < fit.points.size(); ++index) {
            const fit_point& point = fit.points[index];
            int verdict = POINT_USED;
            if (index >= first && std::count(item.blunders.begin(), item.blunders.end(), index - first) > 0) {
                verdict = item.unconfirmed && index + 1 == fit.points.size() ? POINT_UNCONFIRMED : POINT_BLUNDER;
                blunders += verdict == POINT_BLUNDER ? 1 : 0;
            }
            EXPECT_EQ(point.verdict, verdict) << "reading " << index;
            EXPECT_NEAR(point.days, (point.entry->at - fit.origin) / DAY, 1e-9);
            EXPECT_NEAR(point.residual, point.entry->uncorrected - fit_value(&fit, point.days), 1e-9);
            /* a reading left out is far off the line; one used is near it */
            if (verdict == POINT_USED) {
                EXPECT_LT(std::fabs(point.sigmas), 3.0) << "reading " << index;
            } else {
                EXPECT_GT(std::fabs(point.sigmas), 5.0) << "reading " << index;
            }
        }
        EXPECT_EQ(fit.blunders, blunders);
        EXPECT_EQ(fit.unconfirmed, item.unconfirmed);
        EXPECT_EQ(fit.used, static_cast<int>(fit.points.size() - item.blunders.size()));

        /* the file's factor corrects the drift: the rate's opposite agrees, the rate itself does not */
        double span = fit.points.back().entry->at - fit.origin;
        EXPECT_TRUE(fit_agrees_with_factor(&fit, -item.rate_ppm * PPM, span));
        if (!item.unconfirmed) {
            EXPECT_FALSE(fit_agrees_with_factor(&fit, item.rate_ppm * PPM, span));
        }
    }
}

// Years of the simulated fleet whose change of rate the fit does not name,
// as their journals read them: the recent rate must still hold the rate
// since the change within two sigmas. A change whose first reading after it
// looks like a blunder; a change before the setting's first correction.
TEST(DriftFit, AnUnnamedChangeStaysInsideTheInterval) {
    struct unnamed_case {
        const char* name;
        int start;
        std::vector<reading> readings;
        double late_ppm;  /* the rate since the change */
    };
    const unnamed_case cases[] = {
        {"a 0.6 ppm change, its first reading after it taken for a blunder", ENTRY_INSTALL,
         {{36.481, 101}, {151.778, 418}, {253.353, 691}, {264.119, 721}}, 31.26},
        {"a 15 ppm change twelve days after a setting", ENTRY_SETTING, {{50.939, -215}, {57.008, -243}}, -52.71},
    };
    for (const unnamed_case& item : cases) {
        SCOPED_TRACE(item.name);
        drift_history history = history_of(item.start, item.readings);
        drift_fit fit = {};
        fit_drift(&history, &fit);
        ASSERT_EQ(fit.status, FIT_DONE);
        EXPECT_FALSE(fit.rate_change);
        EXPECT_LE(std::fabs(fit.rate / PPM - item.late_ppm), 2.0 * fit.rate_sigma / PPM)
            << fit.rate / PPM << " +/- " << fit.rate_sigma / PPM;
    }
}

// More readings than the fit takes: the newest are fitted, the oldest left
// out of it altogether, however far they are from the line.
TEST(DriftFit, OnlyTheNewestReadingsFitted) {
    std::vector<double> days;
    for (int day = 1; day <= 230; ++day) days.push_back(day);
    std::vector<reading> readings = on_line(-12, days);
    for (std::size_t index = 0; index < 30; ++index) readings[index].error += 500.0;
    drift_history history = history_of(ENTRY_INSTALL, readings);
    drift_fit fit = {};
    fit_drift(&history, &fit);
    ASSERT_EQ(fit.status, FIT_DONE);
    ASSERT_EQ(fit.points.size(), 200U);
    EXPECT_EQ(fit.origin, START + 31 * DAY);
    EXPECT_EQ(fit.points.front().days, 0.0);
    EXPECT_EQ(fit.by_hand, 200);
    EXPECT_EQ(fit.blunders, 0);
    EXPECT_NEAR(fit.rate / PPM, -12, 1e-6);
}

// Readings that scatter more than a person's noise, evenly, so that none
// stands out: the uncertainties are widened by the scatter, the Birge ratio,
// with the stated noise counted as one reading more; readings exactly on the
// line narrow them, but never below a careful reading and its rounding.
TEST(DriftFit, ScatterBeyondTheNoiseWidensTheUncertainty) {
    std::vector<double> days;
    std::vector<double> offsets;
    for (int month = 1; month <= 12; ++month) {
        days.push_back(30.0 * month);
        offsets.push_back(month % 2 == 1 ? 0.9 : -0.9);
    }
    drift_history exact_history = history_of(ENTRY_INSTALL, on_line(20, days));
    drift_fit exact = {};
    fit_drift(&exact_history, &exact);
    ASSERT_EQ(exact.status, FIT_DONE);
    EXPECT_NEAR(exact.birge_ratio, std::hypot(BEST_READING_SIGMA, ROUNDING_SIGMA) / exact.noise_sigma, 1e-12);

    drift_history history = history_of(ENTRY_INSTALL, moved(on_line(20, days), offsets));
    drift_fit fit = {};
    fit_drift(&history, &fit);
    ASSERT_EQ(fit.status, FIT_DONE);
    EXPECT_EQ(fit.blunders, 0);
    EXPECT_FALSE(fit.rate_change);
    double told = NOISE_PRIOR_READINGS + fit.used - 2;
    EXPECT_NEAR(fit.birge_ratio, std::sqrt((NOISE_PRIOR_READINGS + fit.model.chi_square) / told), 1e-12);
    EXPECT_GT(fit.birge_ratio, 2.0);
    EXPECT_GT(fit.uncertainty_scale, fit.birge_ratio);
    /* the rates averaged over a change's dates can only widen it further */
    EXPECT_GE(fit.rate_sigma, (1.0 - 1e-6) * fit.uncertainty_scale / exact.uncertainty_scale * exact.rate_sigma);
    EXPECT_NEAR(fit.rate / PPM, 20, 3 * fit.rate_sigma / PPM);
    for (const fit_point& point : fit.points) {
        EXPECT_NEAR(point.sigmas, point.residual / (fit.noise_sigma * fit.birge_ratio), 1e-12);
    }
}

// The true error, a person's reading of it and the whole-second step: the
// noise the fit assumes.
double read_by_hand(double truth, std::mt19937* random) {
    std::normal_distribution<double> reading_noise(0.0, READING_SIGMA);
    return std::round(truth + reading_noise(*random));
}

// Random steady drifts over random spans, read by hand with the fit's
// assumed noise; the clock was set at the install by a person's reading
// too. The bounds are statistical, with a fixed seed: the fit's uncertainty
// must mean what it says, and noise alone must seldom make a blunder or a
// change of rate.
TEST(DriftFit, RandomSteadyDriftsHoldTheirUncertainty) {
    std::mt19937 random(20270104);
    std::uniform_real_distribution<double> rate_of(-60 * PPM, 60 * PPM);
    std::uniform_real_distribution<double> span_of(30, 730);
    std::uniform_int_distribution<int> count_of(2, 12);
    std::uniform_real_distribution<double> rounding(-0.5, 0.5);
    std::normal_distribution<double> reading_noise(0.0, READING_SIGMA);
    constexpr int TRIALS = 1000;
    int rate_within = 0;
    int rate_within_one = 0;
    int agrees = 0;
    int false_alarms = 0;
    long values = 0;
    long values_within = 0;
    for (int trial = 0; trial < TRIALS; ++trial) {
        double rate = rate_of(random);
        double span = span_of(random);
        int count = count_of(random);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << rate / PPM << " ppm over " << span << " days, "
                                        << count << " readings");
        /* how far the install left the clock */
        double set_error = reading_noise(random) + rounding(random);
        std::uniform_real_distribution<double> day_of(0.5, span);
        std::vector<double> days(static_cast<std::size_t>(count - 1));
        for (double& day : days) day = day_of(random);
        days.push_back(span);
        std::sort(days.begin(), days.end());
        std::vector<reading> readings;
        for (double day : days) readings.push_back({day, read_by_hand(set_error + rate * day * DAY, &random)});
        drift_history history = history_of(ENTRY_INSTALL, readings);
        drift_fit fit = {};
        fit_drift(&history, &fit);

        ASSERT_EQ(fit.status, FIT_DONE);
        ASSERT_TRUE(std::isfinite(fit.rate) && std::isfinite(fit.rate_sigma));
        ASSERT_GT(fit.rate_sigma, 0.0);
        EXPECT_GE(fit.birge_ratio, std::hypot(BEST_READING_SIGMA, ROUNDING_SIGMA) / fit.noise_sigma - 1e-9);
        rate_within += std::fabs(fit.rate - rate) <= 3 * fit.rate_sigma ? 1 : 0;
        rate_within_one += std::fabs(fit.rate - rate) <= fit.rate_sigma ? 1 : 0;
        agrees += fit_agrees_with_factor(&fit, -rate, span * DAY) ? 1 : 0;
        false_alarms += fit.blunders > 0 || fit.unconfirmed || fit.rate_change ? 1 : 0;

        /* each reading's residual is its error less the fitted value, in
           units of the scaled noise; over those used they make up the
           chi-square, and the free intercept leaves them summing to nought */
        double sum = 0.0;
        double chi_square = 0.0;
        double scaled_noise = fit.noise_sigma * fit.birge_ratio;
        for (const fit_point& point : fit.points) {
            double value = fit_value(&fit, point.days);
            EXPECT_NEAR(point.residual, point.entry->uncorrected - value, 1e-9);
            double sigma = fit_sigma(&fit, point.days);
            ASSERT_TRUE(std::isfinite(sigma) && sigma > 0.0);
            ++values;
            values_within += std::fabs(value - (set_error + rate * point.days * DAY)) <= 3 * sigma ? 1 : 0;
            if (point.verdict != POINT_USED) continue;
            EXPECT_NEAR(point.sigmas, point.residual / scaled_noise, 1e-9);
            EXPECT_LT(std::fabs(point.residual), 5 * scaled_noise);
            sum += point.residual;
            chi_square += point.residual * point.residual / (fit.noise_sigma * fit.noise_sigma);
        }
        EXPECT_NEAR(sum, 0.0, 1e-6);
        EXPECT_NEAR(chi_square, fit.model.chi_square, 1e-6 * (1 + chi_square));
    }
    EXPECT_GE(rate_within, TRIALS * 95 / 100);
    /* nor larger than it should be: about two in three within one sigma */
    EXPECT_GE(rate_within_one, TRIALS * 62 / 100);
    EXPECT_LE(rate_within_one, TRIALS * 75 / 100);
    EXPECT_GE(agrees, TRIALS * 95 / 100);
    EXPECT_GE(values_within, values * 95 / 100);
    EXPECT_LE(false_alarms, TRIALS * 2 / 100);
}

// Steady years as users make them: any drift within 60 ppm, a person who
// reads the reference to 0.1 to 1 s (the fit cannot know which), 2 to 12
// corrections in whole seconds, weekly to quarterly; a correction that
// rounds to nought cannot be made. With a fixed seed the coverage of the
// rate's interval is one figure: about two in three within 1 sigma, and
// the tails no heavier than 2 sigma can hold.
TEST(DriftFit, SteadyUsersYearsHoldTheirUncertainty) {
    std::mt19937 random(20270105);
    std::uniform_real_distribution<double> rate_of(-60 * PPM, 60 * PPM);
    std::uniform_real_distribution<double> noise_of(0.1, 1.0);
    std::uniform_int_distribution<int> count_of(2, 12);
    std::uniform_real_distribution<double> spacing_of(std::log(7.0), std::log(91.0));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int TRIALS = 600;
    int fitted = 0;
    int within_one = 0;
    int within_two = 0;
    for (int trial = 0; trial < TRIALS; ++trial) {
        double rate = rate_of(random);
        std::normal_distribution<double> reading_noise(0.0, noise_of(random));
        int count = count_of(random);
        double spacing = std::exp(spacing_of(random));
        /* the install sets the clock by a person's reading too */
        double set_error = reading_noise(random) + unit(random) - 0.5;
        std::vector<reading> readings;
        for (double day = 1.0 + spacing * unit(random); day <= 364.0 && static_cast<int>(readings.size()) < count;
             day += spacing * (0.5 + unit(random))) {
            double error = std::round(set_error + rate * day * DAY + reading_noise(random));
            bool nothing_to_correct = !readings.empty() ? error == readings.back().error : error == 0.0;
            if (!nothing_to_correct) readings.push_back({day, error});
        }
        drift_history history = history_of(ENTRY_INSTALL, readings);
        drift_fit fit = {};
        fit_drift(&history, &fit);
        if (fit.status != FIT_DONE) continue;
        ++fitted;
        within_one += std::fabs(fit.rate - rate) <= fit.rate_sigma ? 1 : 0;
        within_two += std::fabs(fit.rate - rate) <= 2 * fit.rate_sigma ? 1 : 0;
    }
    SCOPED_TRACE(testing::Message() << within_one << " and " << within_two << " of " << fitted
                                    << " within 1 and 2 sigma");
    ASSERT_GE(fitted, TRIALS * 9 / 10);
    EXPECT_GE(within_one, fitted * 60 / 100);
    EXPECT_LE(within_one, fitted * 76 / 100);
    EXPECT_GE(within_two, fitted * 92 / 100);
}

// Random changes of rate of at least 10 ppm, three readings or more each
// side: the change is found near its day, and the recent rate, the one the
// clock keeps now, is within its uncertainty.
TEST(DriftFit, RandomChangesOfRateFound) {
    std::mt19937 random(19930402);
    std::uniform_real_distribution<double> rate_of(-60 * PPM, 60 * PPM);
    std::uniform_real_distribution<double> change_of(60, 300);
    std::uniform_int_distribution<int> count_of(3, 6);
    constexpr int TRIALS = 400;
    int found = 0;
    int found_near = 0;
    int recent_within = 0;
    int earlier_within = 0;
    for (int trial = 0; trial < TRIALS; ++trial) {
        double early = rate_of(random);
        double late = rate_of(random);
        if (std::fabs(early - late) < 10 * PPM) late = early + (late < early ? -10 * PPM : 10 * PPM);
        double change = change_of(random);
        std::vector<double> days;
        int before = count_of(random);
        int after = count_of(random);
        for (int index = 1; index <= before; ++index) days.push_back(change * index / (before + 1));
        for (int index = 1; index <= after; ++index) days.push_back(change + 200.0 * index / after);
        std::vector<reading> readings;
        for (const reading& exact : on_two_lines(early / PPM, change, late / PPM, days)) {
            readings.push_back({exact.day, read_by_hand(exact.error, &random)});
        }
        drift_history history = history_of(ENTRY_INSTALL, readings);
        drift_fit fit = {};
        fit_drift(&history, &fit);
        ASSERT_EQ(fit.status, FIT_DONE);
        ASSERT_TRUE(std::isfinite(fit.rate_sigma) && fit.rate_sigma > 0.0);
        recent_within += std::fabs(fit.rate - late) <= 3 * fit.rate_sigma ? 1 : 0;
        if (!fit.rate_change) continue;
        ++found;
        found_near += std::fabs((fit.change_at - START) / DAY - change) <= 5.0 ? 1 : 0;
        earlier_within += std::fabs(fit.earlier_rate - early) <= 3 * fit.earlier_rate_sigma ? 1 : 0;
    }
    EXPECT_GE(found, TRIALS * 95 / 100);
    EXPECT_GE(found_near, found * 95 / 100);
    EXPECT_GE(recent_within, TRIALS * 95 / 100);
    EXPECT_GE(earlier_within, found * 95 / 100);
}

}  // namespace
