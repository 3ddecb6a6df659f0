#include "model/two_rates.h"

#include <algorithm>
#include <cmath>

#include "model/fit_least_squares.h"
#include "model/model_choice.h"
#include "model/rate_adoption.h"
#include "model/status_facts.h"

namespace {

constexpr double OFF_PRIOR_DAY = OFF_RATE_PRIOR * SECONDS_PER_DAY;

}  // namespace

// The odds of a Gaussian parameter against none are exact: the best
// chi-square with its prior's term against the chi-square without it, and
// the Occam factor sqrt(v / s^2) of its variance after the readings against
// the prior's (docs/drift-fit.md, "Two rates"). The chi-squares are taken in
// the noise the readings tell, as the uncertainties are.
void weigh_two_rates(drift_fit* fit, const std::vector<std::size_t>& out) {
    std::vector<sample> with_off;
    std::vector<sample> without;
    for (std::size_t index = 0; index < fit->points.size(); ++index) {
        if (is_left_out(out, index)) continue;
        sample each = sample_of(&fit->points[index], is_after_setting(fit, index));
        with_off.push_back(each);
        each.off_days = 0.0;
        each.off_variance = 0.0;
        without.push_back(each);
    }
    const fit_model& chosen = fit->model;
    std::size_t split = 0;
    while (split < with_off.size() && with_off[split].days < chosen.knot) ++split;
    fit_model two = {};
    fit_model one = {};
    if (!solve_model(with_off, chosen.kind, chosen.knot, split, fit->noise_sigma, &two) || !two.two_rates ||
        !solve_model(without, chosen.kind, chosen.knot, split, fit->noise_sigma, &one)) {
        return;
    }
    double noise = fit->birge_ratio * fit->birge_ratio;
    double own = two.covariance[two.off_index][two.off_index] * noise;
    double occam = std::min(1.0, own / (OFF_PRIOR_DAY * OFF_PRIOR_DAY));
    fit->evidence = 0.5 * (one.chi_square - two.chi_square) / noise + 0.5 * std::log(occam);
    fit->two_rates = fit->evidence > TWO_RATES_NAMED;
    /* the chance of two rates, K / (1 + K), as a logistic of ln K */
    double chance = 1.0 / (1.0 + std::exp(-std::max(-50.0, std::min(50.0, fit->evidence))));
    fit->offered_difference = chance * fit->difference;
}

bool two_rates_confirmed(const drift_fit* fit, double scatter, bool in_force) {
    if (fit->status != FIT_DONE || !fit->model.two_rates) return false;
    bool preferred =
        fit->evidence > TWO_RATES_OFFERED && std::fabs(fit->offered_difference) >= LEAST_OFFERED_DIFFERENCE;
    if (!preferred && !in_force) return false;
    if (fit->rate_change || fit->unconfirmed || fit->set_wrong_at > 0 || fit->set_wrong_maybe) return false;
    if (fit->used - free_parameters(&fit->model) < LEAST_SPARE_READINGS) return false;
    if (scatter > MOST_SCATTER * fit->noise_sigma) return false;
    double running = fit->rate - fit->share_off * fit->offered_difference;
    double off = fit->rate + (1.0 - fit->share_off) * fit->offered_difference;
    return !factor_beyond_drift(running) && !factor_beyond_drift(off);
}

// The rate line's difference is the correction's, the fit's the clock's.
bool two_rates_held_already(const drift_fit* fit, const drift_history* history, double factor) {
    if (!history->two_rates_held) return false;
    return std::fabs(factor + fit->rate) <= HELD_RATES_WITHIN &&
           std::fabs(history->held_difference + fit->offered_difference) <= HELD_RATES_WITHIN &&
           std::fabs(history->held_share - fit->share_off) <= HELD_SHARE_WITHIN;
}
