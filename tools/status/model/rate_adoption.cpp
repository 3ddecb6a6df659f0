#include "model/rate_adoption.h"

#include "infofile/start_period.h"
#include "model/status_facts.h"

int verdict_on_rate(const drift_fit* fit, double scatter) {
    if (fit->status != FIT_DONE || !fit->rate_change || fit->unconfirmed) return RATE_NO_CHANGE;
    if (fit->used - fit->model.count < LEAST_SPARE_READINGS) return RATE_FEW;
    if (scatter > MOST_SCATTER * fit->noise_sigma) return RATE_SCATTERS;
    return factor_beyond_drift(fit->rate) ? RATE_BEYOND : RATE_APPLIES;
}

void adopt_fitted_rate(const drift_fit* fit, const time_record* now, inf_record* record) {
    /* the factor corrects the drift: the rate's opposite */
    record->adj_factor = -fit->rate;
    start_record(record, now);
}
