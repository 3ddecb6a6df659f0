// Two rates, the RTC's while the machine runs and while it is off: whether
// the readings choose them over one rate by their evidence, and whether
// they are confirmed enough to offer as the file's.
#pragma once

#include <cstddef>
#include <vector>

#include "model/drift_fit.h"

/* the log of the odds by which the readings must prefer two rates to one
   for the report to name them: e^2, over seven to one */
constexpr double TWO_RATES_NAMED = 2.0;
/* and to offer them: e^3, twenty to one, with the difference three of its
   sigmas from none */
constexpr double TWO_RATES_CONFIRMED = 3.0;
constexpr double TWO_RATES_SIGMAS = 3.0;

// With the fit's model chosen over the readings not left out (out): the
// evidence for the difference of the rates under its prior against none,
// and whether two rates are named.
void weigh_two_rates(drift_fit* fit, const std::vector<std::size_t>& out);

// Whether two rates may be offered to the file: named, with the odds and
// the sigmas above, no change of rate or setting made elsewhere or newest
// reading unconfirmed in the way, two readings to spare, the readings
// within twice their noise (scatter, seconds) and both rates within every
// PC clock's drift.
bool two_rates_confirmed(const drift_fit* fit, double scatter);
