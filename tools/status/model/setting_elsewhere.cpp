#include "model/setting_elsewhere.h"

#include <cmath>

#include "model/fit_least_squares.h"
#include "model/model_choice.h"
#include "model/rate_adoption.h"
#include "model/status_facts.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;

// The reading where a step of the line fits best over every reading, 0 when
// none may: the line with a step is solved at each, blunders and all.
std::size_t best_step(const drift_fit* fit) {
    std::size_t count = fit->points.size();
    std::size_t best = 0;
    double least = HUGE_VAL;
    for (std::size_t split = 2; split + 2 <= count; ++split) {
        std::vector<sample> samples;
        for (std::size_t index = 0; index < count; ++index) {
            samples.push_back(sample_of(&fit->points[index], index >= split));
        }
        fit_model model = {};
        if (solve_model(samples, MODEL_LINE, 0.0, 0, fit->noise_sigma, &model) && model.chi_square < least) {
            least = model.chi_square;
            best = split;
        }
    }
    return best;
}

// The step's price in chi-square: the likelihood integrated over the step
// is its best times sqrt(2 pi v) (v the variance the readings leave it) times
// the prior's density there, 1 / (2 |step| log(most / least)); beyond the
// prior's sizes it has none.
double setting_price(const fit_model* model) {
    int last = model->count - 1;
    double own = model->covariance[last][last];
    double size = std::fabs(model->parameters[last]);
    if (size < SETTING_LEAST_STEP || size > SETTING_MOST_STEP) return HUGE_VAL;
    double density = 1.0 / (2.0 * size * std::log(SETTING_MOST_STEP / SETTING_LEAST_STEP));
    return -std::log(TWO_PI * own) - 2.0 * std::log(density) + SETTING_ODDS;
}

// Whether the readings after the far-off one continue the line far enough
// to tell it from a change of rate: the change that would gather the step
// between the readings around it would have moved the last of them off the
// line by SETTING_TELLS noise sigmas. Two readings a day apart tell no rate.
bool tells_from_change(const drift_fit* fit, const std::vector<std::size_t>& out, std::size_t split) {
    std::size_t before = split - 1;
    while (before > 0 && is_left_out(out, before)) --before;
    std::size_t last = fit->points.size() - 1;
    while (last > split && is_left_out(out, last)) --last;
    const fit_point& found = fit->points[split];
    double gap = found.days - fit->points[before].days;
    int step_index = fit->model.count - 1;
    double change = std::fabs(fit->model.parameters[step_index]) / gap; /* seconds a day */
    double moved = change * (fit->points[last].days - found.days);
    return last >= split + 1 && moved >= SETTING_TELLS * fit->noise_sigma;
}

}  // namespace

std::vector<std::size_t> choose_with_setting(drift_fit* fit) {
    fit->set_wrong_at = 0;
    double plain_cost = HUGE_VAL;
    std::vector<std::size_t> plain = choose_left_out(fit, &plain_cost);
    std::size_t split = best_step(fit);
    if (split == 0) return plain;
    fit_model plain_model = fit->model;
    fit->set_wrong_at = split;
    double stepped_cost = HUGE_VAL;
    std::vector<std::size_t> stepped = choose_left_out(fit, &stepped_cost);
    int spare = static_cast<int>(fit->points.size() - stepped.size()) - free_parameters(&fit->model);
    if (fit->model.set_elsewhere && spare >= LEAST_SPARE_READINGS && tells_from_change(fit, stepped, split) &&
        stepped_cost + setting_price(&fit->model) < plain_cost) {
        return stepped;
    }
    fit->set_wrong_at = 0;
    fit->model = plain_model;
    return plain;
}

void judge_setting_elsewhere(drift_fit* fit) {
    if (fit->set_wrong_at > 0 && fit->model.set_elsewhere) {
        int last = fit->model.count - 1;
        fit->set_wrong_step = fit->model.parameters[last];
        fit->set_wrong_sigma = std::sqrt(fit->model.covariance[last][last]);
    }
    std::size_t newest = fit->points.size() - 1;
    if (fit->set_wrong_at > 0 || newest < 2) return;
    /* the newest against the line through the readings before it, which
       must lie on it: the newest alone far off */
    std::vector<sample> samples;
    for (std::size_t index = 0; index < newest; ++index) {
        const fit_point& point = fit->points[index];
        if (point.verdict == POINT_USED) samples.push_back(sample_of(&point, false));
    }
    fit_model line = {};
    if (samples.size() < 2 || !solve_model(samples, MODEL_LINE, 0.0, 0, fit->noise_sigma, &line)) return;
    double variance = 0.0;
    for (const sample& each : samples) {
        if (std::fabs(each.error - model_value(&line, each.days, each.off_days, &variance)) >
            SETTING_ON_LINE * fit->noise_sigma) {
            return;
        }
    }
    const fit_point& found = fit->points[newest];
    double off = found.error - model_value(&line, found.days, found.off_days, &variance);
    double gap = (fit->points[newest].days - samples.back().days) * SECONDS_PER_DAY;
    fit->set_wrong_maybe = std::fabs(off) >= SETTING_LEAST && std::fabs(off) >= SETTING_BEYOND_CHANGE * gap;
    if (fit->set_wrong_maybe) fit->set_wrong_step = off;
}

bool restores_displaced_rate(const drift_fit* fit, double scatter, bool agrees) {
    if (fit->status != FIT_DONE || fit->set_wrong_at == 0 || fit->unconfirmed || agrees) return false;
    return scatter <= MOST_SCATTER * fit->noise_sigma && !factor_beyond_drift(fit->rate);
}

long setting_correction(const drift_fit* fit) { return -std::lround(fit->set_wrong_step); }

const fit_point* setting_found_by(const drift_fit* fit) {
    if (fit->set_wrong_at > 0) return &fit->points[fit->set_wrong_at];
    return fit->set_wrong_maybe ? &fit->points.back() : nullptr;
}
