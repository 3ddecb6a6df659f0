// The rates averaged over the dates a change may have come, and widened
// while the newest reading may be the first of a new rate.
#pragma once

#include "model/drift_fit.h"

// Whether the rate changed, and when, is known only as far as the readings
// tell: the rates are averaged over the straight line and over a change at
// dates between every two readings (with two or more after it), each
// weighted by its likelihood. So the date's uncertainty reaches both rates,
// and a change too small to name still widens the interval as far as the
// readings leave it possible.
void average_over_change_dates(drift_fit* fit);

// The newest reading off the line may be a blunder or the first of a new
// rate; until the next tells, the interval is widened to hold both.
void widen_for_unconfirmed(drift_fit* fit);
