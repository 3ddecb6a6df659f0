/*
 * Works out the step owed since the last adjustment; the record stays unchanged, and the caller
 * gets the new residue.
 */
#include "correct/owed_correction.h"

#include "correct/automatic_correction.h"
#include "timecal/elapsed_seconds.h"

std::int16_t owed_correction(const inf_record* record, const time_record* now, double* residue) {
    double earned = elapsed_seconds(&record->last_adjust, now) * record->adj_factor;
    double owed = record->adj_residue;
    // For example, 86400 s at factor 0.00002 earn 1.728; with residue 0.4, 2.128 is owed: 2 is
    // returned, 0.128 stays.
    std::int16_t seconds = automatic_correction(earned, &owed);
    *residue = owed;
    return seconds;
}

std::int16_t owed_correction_beside(const inf_record* record, const time_record* now, double added, double* residue) {
    double earned = elapsed_seconds(&record->last_adjust, now) * record->adj_factor + added;
    double owed = record->adj_residue;
    std::int16_t seconds = automatic_correction(earned, &owed);
    *residue = owed;
    return seconds;
}
