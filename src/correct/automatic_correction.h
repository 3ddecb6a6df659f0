#pragma once

#include <cstdint>

/* the largest steps a correction can make, either way */
constexpr std::int16_t LARGEST_STEP_FORWARD = 32767;
constexpr std::int16_t LARGEST_STEP_BACK = -32768;

// The whole seconds to apply for the earned correction plus the residue owed,
// rounded to the nearest second (a half goes the way of the earned
// correction's sign, or of the sum's for a residue past half a second) and
// limited to the 16-bit step. The residue becomes what
// is still owed: the earned correction plus the old residue minus the seconds
// returned.
std::int16_t automatic_correction(double earned, double* residue);
