// Whether the rate fitted since a change may become the file's factor, and
// the record that adopting it leaves: the factor the rate's opposite, a new
// calibration period from the RTC's reading, and what the old factor owes
// carried into it.
#pragma once

#include "infofile/inf_record.h"
#include "model/drift_fit.h"
#include "timecal/time_record.h"

/* whether the fitted recent rate may go into the file as its factor */
constexpr int RATE_APPLIES = 0;
constexpr int RATE_NO_CHANGE = 1;  /* no change of rate confirmed, or nothing fitted */
constexpr int RATE_SCATTERS = 2;   /* the readings scatter more than twice their stated noise */
constexpr int RATE_BEYOND = 3;     /* the rate is beyond every PC clock's drift */
constexpr int RATE_FEW = 4;        /* a change fitted with fewer than two readings to spare */
constexpr int RATE_ADOPTED = 5;    /* the file's factor is the fitted rate already */
/* the file keeps a factor to 13 digits: one within this ratio of the
   rate's opposite is that rate, written there */
constexpr double ADOPTED_DIGITS = 1.0e-11;
/* readings beyond the change's parameters a confirmed change needs: with
   one, a single misread correction fits a change as well as a change does */
constexpr int LEAST_SPARE_READINGS = 2;
/* the scatter, in stated noise, past which a fitted rate is not trusted */
constexpr double MOST_SCATTER = 2.0;

// One of RATE_*: scatter, the readings' spread about the fit in seconds;
// factor, the file's.
int verdict_on_rate(const drift_fit* fit, double scatter, double factor);

// Whether the factor is the fitted rate's opposite, as the file writes it.
bool factor_is_rate(double factor, const drift_fit* fit);

// The seconds an automatic run at now would owe: the residue and the
// factor over the time since the last adjustment.
double owed_at(const inf_record* record, const time_record* now);

// The record with the fitted rate as its factor and its period begun at now,
// what the old factor owes carried as the residue (the total its opposite),
// with beside it what two rates adopted owe beyond the factor (seconds; 0
// with one rate).
void adopt_fitted_rate(const drift_fit* fit, const time_record* now, double beside, inf_record* record);

// The RTC's error now (seconds, ahead positive) as the fit of every reading
// tells it, made what the adopted record owes where it is within a
// correction by hand's half second, the total beginning at its opposite as
// the adoption's owed seconds do: two rates are adopted just after a
// correction by hand, which sets the clock to the whole second and leaves
// the fraction, which the old factor does not know. Returns whether it was.
bool owe_error_now(double error, inf_record* record);
