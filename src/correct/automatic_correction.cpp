#include "correct/automatic_correction.h"

std::int16_t automatic_correction(double earned, double* residue) {
    // The half goes the way of what is owed in all: with the residue within
    // half a second that is the earned correction's way wherever it decides,
    // and a residue carried from a factor replaced may be larger.
    double owed = earned + *residue;
    double half = owed < 0.0 ? -0.5 : 0.5;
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
