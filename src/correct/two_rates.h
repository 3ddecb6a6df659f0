// Two rates adopted: the correction rate while the machine runs and while it
// is off, kept in the journal as the last rate line's DIFFERENCE and SHARE
// beside the file's factor (the average for the usual share of time off).
// The rate while running is factor - SHARE x DIFFERENCE, the rate while off
// factor + (1 - SHARE) x DIFFERENCE. An adoption holds from its rate line
// until a reset, an install, or a rate line of one rate.
#pragma once

#include <cstdint>

#include "infofile/inf_record.h"
#include "journal/journal_file.h"

/* what the journal tells of two rates */
enum two_rates_outcome : std::int16_t {
    TWO_RATES_NONE,     /* one rate: the run is as it always was */
    TWO_RATES_HELD,     /* two rates adopted, and the time off since the last adjustment known */
    TWO_RATES_DAMAGED,  /* adopted, but the journal is damaged: the file's factor alone */
    TWO_RATES_UNTOLD,   /* adopted, but the journal does not reach back to the last adjustment */
};

// What the two rates owe beyond the factor times the time: the difference
// times the time off less the usual share of the time.
struct two_rates_sum {
    two_rates_outcome outcome;
    double difference;    /* the adoption's, where one holds: the correction rate while off less while running */
    double share;         /* and the usual share of time off */
    double since_adjust;  /* seconds, from the last automatic adjustment to the present moment */
    bool has_period;      /* the same over the calibration period is known */
    double over_period;   /* seconds, from the period's start to the present moment */
};

// Reads the journal through again for the adoption and the power history
// since the last adjustment and since the period began, up to the present
// moment (a line holding the run's reading and the boot's id, uptime and time
// asleep). The record is the file's. On DOS, which keeps one rate, the
// outcome is always TWO_RATES_NONE.
void sum_two_rates(journal_state* journal, const inf_record* record, const journal_line* present,
                   two_rates_sum* sum);

// The one line that tells a run going by the file's factor alone although
// two rates are adopted, for the outcomes that say so; nothing otherwise.
void tell_two_rates_fallback(const char* inf_file, two_rates_outcome outcome);
