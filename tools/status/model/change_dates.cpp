#include "model/change_dates.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/fit_least_squares.h"
#include "model/model_choice.h"

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;

std::vector<sample> used_samples(const drift_fit* fit, bool with_newest) {
    std::vector<sample> samples;
    std::size_t count = fit->points.size();
    for (std::size_t index = 0; index < count; ++index) {
        const fit_point& point = fit->points[index];
        if (point.verdict == POINT_USED || (with_newest && index + 1 == count)) samples.push_back(sample_of(&point, is_after_setting(fit, index)));
    }
    return samples;
}

// A weighted mean and the variance around it: each model's own variance
// plus the spread of the models' values.
struct moments {
    double weight;
    double mean;
    double square;  /* weighted sum of variance plus value squared */
};

void add_to(moments* sum, double weight, double value, double variance) {
    sum->weight += weight;
    sum->mean += weight * value;
    sum->square += weight * (variance + value * value);
}

double mean_of(const moments* sum) { return sum->mean / sum->weight; }

double sigma_of(const moments* sum) {
    double mean = mean_of(sum);
    return std::sqrt(std::max(0.0, sum->square / sum->weight - mean * mean));
}

/* where the rates may meet is tried at least this many dates between two
   readings, and at least every half day: a change's likelihood falls off
   within days of its best date where the lines are long */
constexpr int DATES_BETWEEN = 8;
constexpr double DATES_APART = 0.5;
/* and at no more dates than this over the whole history */
constexpr double MOST_DATES = 4000.0;

/* the size of a change of rate a history may hold, 1 sigma: a season or a
   battery moves an RTC by a few ppm; in seconds a day */
constexpr double CHANGE_SIZE = 5e-6 * SECONDS_PER_DAY;
/* a change's weight starts this far (in chi-square) below the line's, the
   prior odds of e^-5 against a change anywhere in the history: at odds
   nearer even, the many dates where a change fits a steady year's noise as
   well as the line widen every steady interval (docs/drift-fit-model.md) */
constexpr double CHANGE_ODDS = 10.0;

struct tried {
    double knot;
    double log_weight;  /* against the line's over the same readings */
    double span;        /* days of the dates this knot stands for */
    fit_model model;
};

// The line and a change at dates between every two samples (with two or
// more after), each with the log of its weight: the likelihood with the
// change's size taken over its prior (Gaussian, so exact: the Occam factor
// sqrt(v / (v + s^2)) of the change's own variance v against the prior's
// s^2, and the gain in chi-square shrunk by s^2 / (v + s^2)), the prior odds,
// and the share of the time its date stands for. offset: the chi-square
// these samples pay for the readings they leave out.
void try_models(const std::vector<sample>& samples, double sigma, double offset, std::vector<tried>* models) {
    double first = samples.front().days;
    double whole = samples.back().days - first;
    tried line = {0.0, 0.0, 0.0, {}};
    if (!solve_model(samples, MODEL_LINE, 0.0, 0, sigma, &line.model)) return;
    line.log_weight = -(line.model.chi_square + offset) / 2.0;
    models->push_back(line);
    for (std::size_t after = 1; after + 2 <= samples.size(); ++after) {
        double from = samples[after - 1].days;
        double apart = std::max(DATES_APART, whole / MOST_DATES);
        int dates = std::max(DATES_BETWEEN, static_cast<int>(std::ceil((samples[after].days - from) / apart)));
        double span = (samples[after].days - from) / dates;
        for (int step = 0; step < dates && span > 0.0; ++step) {
            tried each = {from + (step + 0.5) * span, 0.0, span, {}};
            if (!solve_model(samples, MODEL_HINGE, each.knot, 0, sigma, &each.model)) continue;
            double gain = std::max(0.0, line.model.chi_square - each.model.chi_square);
            double own = each.model.covariance[2][2];
            double occam = own / (own + CHANGE_SIZE * CHANGE_SIZE);
            each.log_weight = line.log_weight + std::log(span / whole) - CHANGE_ODDS / 2.0 + 0.5 * std::log(occam) +
                              0.5 * gain * (1.0 - occam);
            models->push_back(each);
        }
    }
}

}  // namespace

// Whether the rate changed, and when, is known only as far as the readings
// tell: the rates are averaged over the straight line and over a change at
// dates between every two readings (with two or more after it), each
// weighted as try_models says. So the date's uncertainty reaches both
// rates, and a change too small to name still widens the interval as far as
// the readings leave it possible.
void average_over_change_dates(drift_fit* fit) {
    std::vector<sample> samples = used_samples(fit, false);
    if (samples.size() < 3) return;
    double scale = fit->uncertainty_scale * fit->uncertainty_scale;
    double first = samples.front().days;
    double last = samples.back().days;
    if (last <= first) return;
    std::vector<tried> models;
    try_models(samples, fit->noise_sigma, fit->blunders * BLUNDER_PENALTY, &models);
    /* a reading left out as a blunder may be the first sign of a change
       instead: the models over every reading take part, at their own cost */
    if (fit->blunders > 0) {
        std::vector<sample> all;
        for (std::size_t index = 0; index < fit->points.size(); ++index) {
            const fit_point& point = fit->points[index];
            if (point.verdict != POINT_UNCONFIRMED) all.push_back(sample_of(&point, is_after_setting(fit, index)));
        }
        try_models(all, fit->noise_sigma, 0.0, &models);
    }
    double most = -HUGE_VAL;
    for (const tried& each : models) most = std::max(most, each.log_weight);
    moments recent = {};
    moments changed_recent = {};
    moments earlier = {};
    moments date = {};
    for (tried& each : models) {
        double weight = std::exp(each.log_weight - most);
        for (auto& row : each.model.covariance) {
            for (double& cell : row) cell *= scale;
        }
        double variance = 0.0;
        double rate = model_rate(&each.model, last, fit->share_off, &variance);
        add_to(&recent, weight, rate, variance);
        if (each.model.kind == MODEL_LINE) continue;
        add_to(&changed_recent, weight, rate, variance);
        rate = model_rate(&each.model, first, fit->share_off, &variance);
        add_to(&earlier, weight, rate, variance);
        add_to(&date, weight, each.knot, each.span * each.span / 12.0);
    }
    /* a change named speaks of its own rates; none named, of all the models */
    const moments* chosen = fit->rate_change && changed_recent.weight > 0.0 ? &changed_recent : &recent;
    fit->rate = mean_of(chosen) / SECONDS_PER_DAY;
    fit->rate_sigma = sigma_of(chosen) / SECONDS_PER_DAY;
    if (!fit->rate_change || earlier.weight <= 0.0) return;
    fit->earlier_rate = mean_of(&earlier) / SECONDS_PER_DAY;
    fit->earlier_rate_sigma = sigma_of(&earlier) / SECONDS_PER_DAY;
    fit->change_at_sigma = sigma_of(&date) * SECONDS_PER_DAY;
}

// The newest reading off the line may be a blunder or the first of a new
// rate; until the next tells, the interval is widened to hold both: the new
// rate as it would be had the change come halfway between the last two
// readings, the middle of the dates it may have come.
void widen_for_unconfirmed(drift_fit* fit) {
    std::vector<sample> samples = used_samples(fit, true);
    std::size_t count = samples.size();
    if (count < 3) return;
    double knot = (samples[count - 2].days + samples[count - 1].days) / 2.0;
    fit_model model = {};
    if (!solve_model(samples, MODEL_HINGE, knot, 0, fit->noise_sigma, &model)) return;
    double variance = 0.0;
    fit->rate_if_change = model_rate(&model, samples.back().days, fit->share_off, &variance) / SECONDS_PER_DAY;
    double apart = fit->rate_if_change - fit->rate;
    fit->rate_sigma = std::sqrt(fit->rate_sigma * fit->rate_sigma + apart * apart);
}
