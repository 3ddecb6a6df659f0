#include "correct/automatic_correction.h"

std::int16_t automatic_correction(double earned, double* residue) {
    // The half goes the way of the earned correction; a residue carried past
    // half a second from a factor replaced would then round a sum owed with
    // nothing earned the wrong way: the half goes the way of that sum.
    double owed = earned + *residue;
    bool carried = *residue > 0.5 || *residue < -0.5;
    double half = (carried ? owed : earned) < 0.0 ? -0.5 : 0.5;
    double rounded = (half + earned) + *residue;
    std::int16_t seconds;
    if (rounded >= LARGEST_STEP_FORWARD) {
        seconds = LARGEST_STEP_FORWARD;
    } else if (rounded <= LARGEST_STEP_BACK) {
        seconds = LARGEST_STEP_BACK;
    } else {
        seconds = static_cast<std::int16_t>(rounded);  /* toward zero */
    }
    *residue = (earned + *residue) - seconds;
    return seconds;
}
