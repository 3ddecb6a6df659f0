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
/* and to offer them: the readings must prefer them, at any odds */
constexpr double TWO_RATES_OFFERED = 0.0;
/* the least difference worth offering, seconds a second: a weekend's 62 h
   off at 0.1 ppm is 0.02 s */
constexpr double LEAST_OFFERED_DIFFERENCE = 0.1e-6;

// With the fit's model chosen over the readings not left out (out): the
// evidence for the difference of the rates under its prior against none,
// whether two rates are named, and the difference offered: the fitted one
// weighed by the odds of two rates against one, at even odds before the
// readings.
void weigh_two_rates(drift_fit* fit, const std::vector<std::size_t>& out);

// Whether two rates may be offered to the file: the readings preferring
// them to one rate, the difference offered at least LEAST_OFFERED_DIFFERENCE, no change of rate or setting made
// elsewhere or newest reading unconfirmed in the way, two readings to
// spare, the readings within twice their noise (scatter, seconds) and both
// rates offered within every PC clock's drift. Where two rates are in force
// already (in_force), they are offered at any odds and any difference: a
// correction by hand learns the factor from the days since the adoption
// alone, and the fit of every reading keeps it agreeing with them.
bool two_rates_confirmed(const drift_fit* fit, double scatter, bool in_force);

/* how near the rates in force must be to those fitted to count as them, seconds
   a second: 0.001 ppm, 0.1 ms a day, which the fit moves by as the time off since
   the last reading becomes known */
constexpr double HELD_RATES_WITHIN = 1.0e-9;
/* and their shares of time off */
constexpr double HELD_SHARE_WITHIN = 1.0e-3;

// Whether the two rates in force (the history's adoption, factor the file's)
// are those the fit offers, so that offering them again would change nothing.
bool two_rates_held_already(const drift_fit* fit, const drift_history* history, double factor);
