// A setting made elsewhere (a BIOS setup, another system): a reading far off
// the line whose successors continue it, shifted by the same step, with the
// same rate. Weighed against a change of rate and a blunder by its evidence;
// the readings before it keep their standing.
#pragma once

#include <cstddef>
#include <vector>

#include "model/drift_fit.h"

/* the sizes a setting made elsewhere may have, seconds: as likely any power
   of ten as another (a log-uniform prior), from a clock set by eye to a
   watch to another time zone's hours; a step smaller than the least is a
   misreading's or a change's to explain, and matters little */
constexpr double SETTING_LEAST_STEP = 10.0;
constexpr double SETTING_MOST_STEP = 43200.0;
/* prior odds of e^-5 against a setting made elsewhere in the history, in
   chi-square, as against a change of rate: where the readings after it
   are too few or too close to tell its rate, a change fits as well, and
   is taken */
constexpr double SETTING_ODDS = 10.0;
/* noise sigmas by which the readings after a setting must tell it from a
   change of rate that would gather the same step (setting_elsewhere.cpp) */
constexpr double SETTING_TELLS = 3.0;
/* noise sigmas within which the readings before the newest must lie on
   their line for the newest alone to be far off */
constexpr double SETTING_ON_LINE = 3.0;
/* seconds the newest reading must be off, alone, to be told as a setting
   made elsewhere that the next reading may confirm: beyond a misreading;
   and beyond what a change of rate of three times the size a history holds
   (5 ppm, change_dates.cpp) gathers since the reading before, in seconds a
   second: a newest reading after weeks is more often a change */
constexpr double SETTING_LEAST = 20.0;
constexpr double SETTING_BEYOND_CHANGE = 15e-6;

// The readings left out and the model, as choose_left_out chooses them, with
// and without a step at the reading where the line's shift fits best (two or
// more readings before it and two or more after, counting it, that tell it
// from a change of rate, and two readings to spare beyond the line's and the
// step's parameters, as a change needs: with one, a misreading among four
// readings fits a step as well); the step kept
// when it lowers the penalised chi-square by more than its own price: the
// Occam factor of the step's own spread against the prior's density at its
// size, and the prior odds.
std::vector<std::size_t> choose_with_setting(drift_fit* fit);

// Once the readings are judged: the step's size and sigma; or, with none,
// whether the newest reading, far off the line on which those before it
// lie, beyond a misreading and a likely change, may be a setting made elsewhere (whatever the fit made of it: left
// out, or a change it bends to), and how far off it is.
void judge_setting_elsewhere(drift_fit* fit);

// Whether --apply-rate should restore the fitted rate that a confirmed
// setting made elsewhere displaced: the factor disagrees with the rate, the
// readings scatter within twice their noise and the rate is within every PC
// clock's drift.
bool restores_displaced_rate(const drift_fit* fit, double scatter, bool agrees);

// The seconds of the correction that undid the setting, whole as a person
// makes it: the step's opposite.
long setting_correction(const drift_fit* fit);

// The reading that found the setting, confirmed or not; none: nullptr.
const fit_point* setting_found_by(const drift_fit* fit);
