#include "model/error_now.h"

#include <algorithm>
#include <cmath>

// The RTC's error at the moment: the fitted uncorrected error there less
// every step made, which the journal's last line holds. When the newest
// reading is left out unconfirmed, the clock was still set right by it, as
// a change of rate would have it, or set wrong, as a blunder would: the
// error is then put between the two, its interval wide enough for both.
void estimate_error_now(const drift_fit* fit, const history_entry* last, double at, double* error, double* sigma) {
    double days = days_of(fit, at);
    *error = fit_value(fit, days) - last->uncorrected;
    *sigma = fit_sigma(fit, days);
    const fit_point& newest = fit->points.back();
    if (newest.verdict != POINT_UNCONFIRMED) return;
    double drifted = fit->rate_sigma * (at - newest.entry->at);
    double noise = fit->noise_sigma * fit->birge_ratio;
    double set_right = *error + newest.residual;
    double widest = std::max(*sigma, std::sqrt(noise * noise + drifted * drifted));
    double half = (*error - set_right) / 2.0;
    *error = set_right + half;
    *sigma = std::sqrt(widest * widest + half * half);
}
