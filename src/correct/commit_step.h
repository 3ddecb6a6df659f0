// The writes of a run that steps the clocks, in the one order that keeps the
// information file true to the RTC.
#pragma once

#include <cstdint>

#include "infofile/inf_record.h"
#include "journal/journal_file.h"
#include "timecal/time_record.h"

struct stream;

// What the run decided before the clocks move: the record as the file holds
// it, the record the step earns (its total and residue, the times still the
// old ones), and the step from the reading before it.
struct step_plan {
    const char* inf_file;
    stream* file;
    journal_state* journal;
    inf_record as_read;
    inf_record record;
    journal_kind operation;  /* JOURNAL_AUTO, JOURNAL_MANUAL or JOURNAL_SETTING */
    std::int16_t seconds;
    time_record before;
    std::int16_t phase_ms;   /* from the reading's tick to the decision */
    journal_line boot;       /* the machine's power history at that tick (journal_power.h) */
    double period_excess;    /* seconds two rates owed over the period beyond the factor, which a factor learned by
                                hand leaves out; 0 with one rate */
};

// The clock requests that failed, to be told once the run's writes are done.
struct step_outcome {
    std::int16_t step;   /* CLOCK_OK, or how the step failed after the RTC took it */
    std::int16_t after;  /* CLOCK_OK, or how the reading after the step failed */
};

// Makes the step and its writes; ends the run where a failure leaves
// nothing more to write. Fills *outcome with the clock requests that failed
// without ending it.
void commit_step(step_plan* plan, step_outcome* outcome);
