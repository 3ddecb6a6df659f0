/*
 * Zeroes a record's sums and restarts its times, leaving adj_factor untouched.
 */
#include "infofile/start_period.h"

void start_record(inf_record* record, const time_record* now) {
    record->adj_residue = 0.0;
    record->adj_total = 0.0;
    record->last_adjust = *now;
    record->base_time = *now;
}
