#include "model/rate_adoption.h"

#include <cmath>

#include "infofile/start_period.h"
#include "model/status_facts.h"
#include "timecal/elapsed_seconds.h"

int verdict_on_rate(const drift_fit* fit, double scatter, double factor) {
    if (fit->status != FIT_DONE || !fit->rate_change || fit->unconfirmed) return RATE_NO_CHANGE;
    if (factor_is_rate(factor, fit)) return RATE_ADOPTED;
    if (fit->used - free_parameters(&fit->model) < LEAST_SPARE_READINGS) return RATE_FEW;
    if (scatter > MOST_SCATTER * fit->noise_sigma) return RATE_SCATTERS;
    return factor_beyond_drift(fit->rate) ? RATE_BEYOND : RATE_APPLIES;
}

double owed_at(const inf_record* record, const time_record* now) {
    return record->adj_residue + elapsed_seconds(&record->last_adjust, now) * record->adj_factor;
}

// What is owed is carried as the residue, with the last adjustment now, so
// that the next automatic run applies it once, as it would have had the
// factor stayed. The total is the correction applied within the period,
// from which a correction by hand makes the next factor: it begins at the
// carried seconds' opposite, so that once the next run has applied them it
// counts only what the new period earned, and the seconds owed from before
// it bias no factor.
void adopt_fitted_rate(const drift_fit* fit, const time_record* now, double beside, inf_record* record) {
    double owed = owed_at(record, now) + beside;
    /* the factor corrects the drift: the rate's opposite */
    record->adj_factor = -fit->rate;
    start_record(record, now);
    record->adj_residue = owed;
    record->adj_total = -owed;
}

bool owe_error_now(double error, inf_record* record) {
    if (!std::isfinite(error) || std::fabs(error) > HAND_CORRECTION_ERROR) return false;
    /* a clock ahead is owed a step back */
    record->adj_residue = -error;
    record->adj_total = error;
    return true;
}

bool factor_is_rate(double factor, const drift_fit* fit) {
    double rate = fit->rate < 0.0 ? -fit->rate : fit->rate;
    double apart = factor + fit->rate;
    return (apart < 0.0 ? -apart : apart) <= ADOPTED_DIGITS * rate;
}
