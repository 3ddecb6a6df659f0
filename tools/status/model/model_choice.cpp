#include "model/model_choice.h"

#include <algorithm>
#include <cmath>

#include "model/fit_least_squares.h"

namespace {

/* past this many corrections one blunder at a time is sought, to bound the search */
constexpr std::size_t PAIRS_LIMIT = 120;

// The best model of the samples by penalised chi-square: a line, or two
// rates meeting with at least two samples before and two after. The first
// sample is the line's start, which is never left out, so a change soon after
// it has only the start and one reading before.
double best_model(const std::vector<sample>& samples, double sigma, fit_model* best) {
    double best_cost = HUGE_VAL;
    fit_model candidate = {};
    if (solve_model(samples, MODEL_LINE, 0.0, 0, sigma, &candidate)) {
        *best = candidate;
        best_cost = candidate.chi_square;
    }
    for (std::size_t split = 2; split + 2 <= samples.size(); ++split) {
        double before = samples[split - 1].days;
        double after = samples[split].days;
        double penalty = CHANGE_PENALTY;
        bool met_between = false;
        if (solve_model(samples, MODEL_TWO_LINES, after, split, sigma, &candidate)) {
            double apart = candidate.parameters[1] - candidate.parameters[3];
            if (apart != 0.0) {
                double meet = (candidate.parameters[2] - candidate.parameters[0]) / apart;
                if (meet > before && meet < after) {
                    candidate.knot = meet;
                    met_between = true;
                    if (candidate.chi_square + penalty < best_cost) {
                        *best = candidate;
                        best_cost = candidate.chi_square + penalty;
                    }
                }
            }
        }
        if (met_between) continue;
        for (double knot : {before, after}) {
            if (solve_model(samples, MODEL_HINGE, knot, 0, sigma, &candidate) &&
                candidate.chi_square + penalty < best_cost) {
                *best = candidate;
                best_cost = candidate.chi_square + penalty;
            }
        }
    }
    return best_cost;
}

// The line alone, with its step where a setting made elsewhere is fitted.
double line_model(const std::vector<sample>& samples, double sigma, fit_model* model) {
    return solve_model(samples, MODEL_LINE, 0.0, 0, sigma, model) ? model->chi_square : HUGE_VAL;
}

// The best model with the readings out left out, and its penalised cost;
// HUGE_VAL when too few would be left to judge them by: a reading is left
// out only against a line of four or more, which two readings alone do not
// bend to them. Three readings, one of them bad, leave it unknown which.
double cost_without(const drift_fit* fit, const std::vector<std::size_t>& out, fit_model* model) {
    std::size_t count = fit->points.size();
    if (count - out.size() < (out.empty() ? 2 : 4)) return HUGE_VAL;
    std::vector<sample> samples;
    for (std::size_t index = 0; index < count; ++index) {
        if (is_left_out(out, index)) continue;
        samples.push_back(sample_of(&fit->points[index], is_after_setting(fit, index)));
    }
    /* after a setting made elsewhere the line goes on at its rate: no change */
    double cost = fit->set_wrong_at > 0 ? line_model(samples, fit->noise_sigma, model)
                                        : best_model(samples, fit->noise_sigma, model);
    for (std::size_t each : out) cost += each + 1 == count ? NEWEST_PENALTY : BLUNDER_PENALTY;
    return cost;
}

bool is_line_start(int kind) { return kind == ENTRY_INSTALL || kind == ENTRY_SETTING; }

}  // namespace

bool is_left_out(const std::vector<std::size_t>& out, std::size_t index) {
    return std::find(out.begin(), out.end(), index) != out.end();
}

// Every choice of up to two readings left out; the best model is the fit's.
std::vector<std::size_t> choose_left_out(drift_fit* fit, double* cost) {
    std::size_t count = fit->points.size();
    std::vector<std::size_t> best_out;
    double best_cost = HUGE_VAL;
    auto consider = [&](const std::vector<std::size_t>& out) {
        fit_model model = {};
        double cost = cost_without(fit, out, &model);
        if (cost < best_cost) {
            best_cost = cost;
            best_out = out;
            fit->model = model;
        }
    };
    consider({});
    /* the install or a setting begins the line: the clock set right, read
       as well as any correction, and no blunder */
    std::size_t start = is_line_start(fit->points.front().entry->kind) ? 1 : 0;
    for (std::size_t first = start; first < count; ++first) {
        consider({first});
        if (count > PAIRS_LIMIT) continue;
        for (std::size_t second = first + 1; second < count; ++second) consider({first, second});
    }
    if (cost != nullptr) *cost = best_cost;
    return best_out;
}
