// Which model the readings choose, and which of them are left out: the
// smallest chi-square once each change of rate and each reading left out has
// paid its penalty.
#pragma once

#include <cstddef>
#include <vector>

#include "model/drift_fit.h"

/* a correction left out must lower the chi-square by 17 (a little over four
   sigmas: a change of rate too small to name leaves a good reading four
   sigmas off), a change of rate by 25: it takes two parameters, a rate and
   where it begins, and with two corrections after it fits them whatever they
   are, as leaving one out does; a year of noise should never raise either */
constexpr double BLUNDER_PENALTY = 17.0;
constexpr double CHANGE_PENALTY = 25.0;
/* the newest correction leaving the line may as well begin a change of
   rate, which cannot be fitted before the next: it is left out more readily */
constexpr double NEWEST_PENALTY = 9.0;

// Whether index is among the readings out.
bool is_left_out(const std::vector<std::size_t>& out, std::size_t index);

// Every choice of up to two readings left out, each against the best model
// of the rest; sets the fit's model to the best and returns the readings it
// leaves out; *cost, when asked, the best's penalised chi-square.
std::vector<std::size_t> choose_left_out(drift_fit* fit, double* cost = nullptr);
