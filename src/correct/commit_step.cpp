#include "correct/commit_step.h"

#include "correct/record_step.h"
#include "correct/step_clock.h"
#include "infofile/start_period.h"
#include "infofile/write_inf_file.h"
#include "journal/journal_power.h"
#include "journal/record_line.h"
#include "run/end_run.h"
#include "runtime/stop_signals.h"
#include "runtime/stream.h"
#include "timecal/elapsed_seconds.h"
#include "timecal/move_time.h"
#include "timecal/read_rtc_tm.h"

namespace {

// The record after the step, from the reading taken after it. When that
// reading failed, the reading before the step stands in: for the factor and
// a setting's new period it is moved by the step, which gives the corrected
// clock's time at that moment; as the last adjustment it is kept as read, so
// the next run's elapsed time counts the step once more, a matter of the
// step times the factor.
void record_after_step(inf_record* record, journal_kind operation, std::int16_t seconds, const time_record* before,
                       const time_record* after, bool after_read, double period_excess) {
    if (operation == JOURNAL_AUTO) {
        record->last_adjust = after_read ? *after : *before;
        return;
    }
    time_record corrected = *before;
    if (after_read) {
        corrected = *after;
    } else {
        move_time(&corrected, seconds);
    }
    if (operation == JOURNAL_SETTING) {
        start_record(record, &corrected);
        return;
    }
    // The reading after the step comes a second or two after the one the
    // decision foresaw, and may fall within the period's first second: the
    // factor must stay finite. With two rates adopted, what they owed beyond
    // the factor is no part of it.
    double period = elapsed_seconds(&record->base_time, &corrected);
    if (period != 0.0) record->adj_factor = (record->adj_total - period_excess) / period;
}

// The intent: the step and the record it will leave, with the boot's time
// at the reading, for a run that finds it cut off.
void intent_of(const step_plan* plan, journal_line* intent) {
    inf_record planned = plan->record;
    record_after_step(&planned, plan->operation, plan->seconds, &plan->before, &plan->before, false,
                      plan->period_excess);
    *intent = plan->boot;
    intent->kind = JOURNAL_INTENT;
    intent->reading = plan->before;
    intent->phase_ms = plan->phase_ms;
    intent->step = plan->seconds;
    intent->has_record = true;
    intent->factor = planned.adj_factor;
    intent->residue = planned.adj_residue;
    intent->total = planned.adj_total;
    intent->operation = plan->operation;
}

// The information file, whose write has just failed, closed and told: the
// run ends next, and has nothing more to say of it.
void tell_unwritten(const step_plan* plan) {
    static_cast<void>(stream_close(plan->file));
    report_unwritten(plan->inf_file);
}

// The invariant: the information file never records a step the RTC did not
// take, and never lacks one it took; between the two, the journal's intent
// tells the next run which (and it settles it). In order:
//
//   1. the record as read, written back and synced: a file that cannot take
//      the record ends the run while no clock has moved;
//   2. the intent, journaled and synced;
//   3. the step of both clocks; one that never reached the RTC completes the
//      intent as undone and ends the run;
//   4. the RTC read again, for the record's times;
//   5. the record of the step, written and synced, three times at most
//      while that fails (record_step); one that cannot be written ends the
//      run telling the step;
//   6. the record's line, journaled, which completes the intent.
//
// A run with nothing to step makes 4, 5 (once) and 6 alone: its record moves
// no clock, and one that cannot be written ends the run there. Each step that
// ends the run does so on its own line, with its code.
void make_writes(step_plan* plan, step_outcome* outcome, bool steps) {
    journal_line intent = {};
    if (steps) {
        write_inf_file(&plan->as_read, plan->file);                   /* 1 */
        if (stream_sync(plan->file) != 0) {
            tell_unwritten(plan);
            end_run(EXIT_WRITE);
        }
        intent_of(plan, &intent);                                      /* 2 */
        journal_append(plan->journal, &intent);
    }

    bool rtc_stepped = false;
    outcome->step = step_clock(plan->seconds, &rtc_stepped);          /* 3 */
    if (outcome->step != CLOCK_OK && !rtc_stepped) {
        if (steps) {
            intent.kind = JOURNAL_UNDONE;
            journal_append(plan->journal, &intent);
        }
        report_clock_failure(outcome->step);
        end_run(EXIT_MACHINE);
    }

    time_record after = {};
    outcome->after = read_rtc_tm(&after);                             /* 4 */
    inf_record* record = &plan->record;
    record_after_step(record, plan->operation, plan->seconds, &plan->before, &after, outcome->after == CLOCK_OK,
                      plan->period_excess);
    bool recorded = false;                                             /* 5 */
    if (steps) {
        recorded = record_step(record, plan->file);
    } else {
        write_inf_file(record, plan->file);
        recorded = stream_sync(plan->file) == 0;
    }
    if (!recorded) {
        // A clock that also failed is told first: the user then knows which
        // of the clocks the step reached.
        if (outcome->step != CLOCK_OK) report_clock_failure(outcome->step);
        if (outcome->step == CLOCK_OK && outcome->after != CLOCK_OK) report_clock_failure(outcome->after);
        tell_unwritten(plan);
        if (steps) report_unrecorded_step(plan->seconds);
        end_run(EXIT_WRITE);
    }

    journal_line line = {};                                            /* 6 */
    record_line(plan->operation, &plan->before, plan->phase_ms, plan->seconds, record, &line);
    copy_power(&plan->boot, &line);
    journal_append(plan->journal, &line);
    journal_close(plan->journal);
}

}  // namespace

// A request to stop waits while the clocks move and their record is made; a
// run that ends on the way ends with the request still waiting, as the run's
// own end is what it asked for.
void commit_step(step_plan* plan, step_outcome* outcome) {
    const bool steps = plan->seconds != 0;
    if (steps) hold_stop_signals();
    make_writes(plan, outcome, steps);
    if (steps) release_stop_signals();
}
