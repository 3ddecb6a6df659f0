// How far off the RTC is at a moment, as the fitted drift tells it.
#pragma once

#include "model/drift_fit.h"
#include "model/drift_history.h"

// The RTC's error at seconds since 1970 at, the RTC ahead positive, and its
// 1-sigma, from the fit and last, the history's newest entry.
void estimate_error_now(const drift_fit* fit, const history_entry* last, double at, double* error, double* sigma);
