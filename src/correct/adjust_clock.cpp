#include "correct/adjust_clock.h"

#include "cli/dates_apart_warning.h"
#include "correct/owed_correction.h"
#include "correct/record_step.h"
#include "correct/settle_intent.h"
#include "correct/step_clock.h"
#include "infofile/read_inf_file.h"
#include "infofile/start_period.h"
#include "infofile/write_inf_file.h"
#include "journal/journal_file.h"
#include "journal/record_line.h"
#include "machine/machine_ops.h"
#include "run/end_run.h"
#include "runtime/stop_signals.h"
#include "runtime/stream.h"
#include "textio/format_output.h"
#include "textio/is_finite.h"
#include "timecal/elapsed_seconds.h"
#include "timecal/move_time.h"
#include "timecal/read_rtc_tm.h"

namespace {

/* seconds a second: 17 s a day, beyond every working PC clock's drift */
constexpr double MOST_DRIFT = 2.0e-4;

double magnitude(double value) { return value < 0.0 ? -value : value; }

// The run's operation: the automatic adjustment, or a correction by hand
// that teaches the drift, or one that no drift explains, a setting: the
// factor it would make is beyond every PC clock's, or it falls within the
// period's first second, where no factor can be learned. The period is the
// one the corrected clock's reading would give, the correction after the
// reading before; the record's total already holds the correction.
journal_kind operation_of(const inf_record* record, const time_record* before, std::int16_t manual_seconds) {
    if (manual_seconds == 0) return JOURNAL_AUTO;
    double period = elapsed_seconds(&record->base_time, before) + manual_seconds;
    bool setting = period == 0.0 || magnitude(record->adj_total) > MOST_DRIFT * magnitude(period);
    return setting ? JOURNAL_SETTING : JOURNAL_MANUAL;
}

// The record after the step, from the reading taken after it. When that
// reading failed, the reading before the step stands in: for the factor and
// a setting's new period it is moved by the step, which gives the corrected
// clock's time at that moment; as the last adjustment it is kept as read, so
// the next run's elapsed time counts the step once more, a matter of the
// step times the factor.
void record_after_step(inf_record* record, journal_kind operation, std::int16_t seconds, const time_record* before,
                       const time_record* after, bool after_read) {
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
    // factor must stay finite.
    double period = elapsed_seconds(&record->base_time, &corrected);
    if (period != 0.0) record->adj_factor = record->adj_total / period;
}

}  // namespace

void adjust_clock(const char* inf_file, std::int16_t manual_seconds) {
    // The file is locked before the clock is asked anything, as in every
    // operation: two runs can then never wait for each other's lock.
    stream* file = nullptr;
    inf_record record = {};
    read_inf_file(inf_file, &file, &record);
    journal_state journal = {};
    journal_open(inf_file, true, &journal);
    // A run cut off with its step not yet recorded is settled first; this
    // run then owes only what is left.
    if (journal.has_pending) settle_intent(file, &record, &journal);
    const inf_record as_read = record;
    warn_if_dates_apart();

    time_record before = {};
    std::int16_t outcome = read_rtc_tm(&before);
    std::int64_t tick_ms = machine_monotonic_ms();
    // The time since boot at the same tick, for a run that settles this one's
    // intent to measure the RTC's movement against.
    journal_line boot = {};
    boot.has_boot = machine_boot_time(boot.boot_id, JOURNAL_BOOT_ID_SIZE, &boot.uptime_ms) == MACHINE_OK;
    if (outcome != CLOCK_OK) end_run_clock_failure(outcome);

    std::int16_t seconds = manual_seconds;
    if (manual_seconds == 0) seconds = owed_correction(&record, &before, &record.adj_residue);
    std::int16_t phase_ms = tick_phase_ms(tick_ms);
    // Only a damaged record earns a correction beyond every number, and no
    // file could hold what would be left of it.
    if (!is_finite(record.adj_residue)) end_run_invalid_file(inf_file);
    record.adj_total = seconds + record.adj_total;
    // Decided before the step, so that the intent carries the record the run
    // leaves.
    journal_kind operation = operation_of(&record, &before, manual_seconds);

    // Before the clocks move, the file must be known to take the record: the
    // record as read is written over it and synced, so that a file that cannot
    // be written stops the run while nothing has been done to any clock. A
    // request to stop waits from here until the step's record is synced.
    // The intent tells the next run, should this one be cut off, what it
    // meant to do, and the record it would leave.
    journal_line intent = boot;
    if (seconds != 0) {
        hold_stop_signals();
        write_inf_file(&as_read, file);
        if (stream_sync(file) != 0) end_run(EXIT_WRITE);
        inf_record planned = record;
        record_after_step(&planned, operation, seconds, &before, &before, false);
        intent.kind = JOURNAL_INTENT;
        intent.reading = before;
        intent.phase_ms = phase_ms;
        intent.step = seconds;
        intent.has_record = true;
        intent.factor = planned.adj_factor;
        intent.residue = planned.adj_residue;
        intent.total = planned.adj_total;
        intent.operation = operation;
        journal_append(&journal, &intent);
    }

    bool rtc_stepped = false;
    std::int16_t step_outcome = step_clock(seconds, &rtc_stepped);
    if (step_outcome != CLOCK_OK && !rtc_stepped) {
        // Nothing moved: the intent is completed as undone.
        if (seconds != 0) {
            intent.kind = JOURNAL_UNDONE;
            journal_append(&journal, &intent);
        }
        end_run_clock_failure(step_outcome);
    }

    // From here the real-time clock has been stepped: the step is recorded
    // whatever fails next.
    time_record after = {};
    std::int16_t after_outcome = read_rtc_tm(&after);
    record_after_step(&record, operation, seconds, &before, &after, after_outcome == CLOCK_OK);
    bool recorded = true;
    if (seconds == 0) {
        write_inf_file(&record, file);
        recorded = stream_sync(file) == 0;
    } else if (!record_step(&record, file)) {
        // A clock that also failed is told first: the user then knows which
        // of the clocks the step reached.
        if (step_outcome != CLOCK_OK) report_clock_failure(step_outcome);
        if (step_outcome == CLOCK_OK && after_outcome != CLOCK_OK) report_clock_failure(after_outcome);
        end_run_unrecorded_step(seconds);
    }
    // What the file holds now, the journal tells; a record the file may not
    // hold is reported when the run ends and gets no line.
    if (recorded) {
        journal_line line = {};
        record_line(operation, &before, phase_ms, seconds, &record, &line);
        journal_append(&journal, &line);
    }
    journal_close(&journal);
    release_stop_signals();
    if (operation == JOURNAL_SETTING) {
        stream_print(std_err,
                     "Correction taken as a setting: %s%d s would mean a drift beyond 200 ppm; the factor is kept and "
                     "a new calibration period begins now.\n",
                     seconds > 0 ? "+" : "", seconds);
    }
    if (step_outcome != CLOCK_OK) end_run_clock_failure(step_outcome);
    if (after_outcome != CLOCK_OK) end_run_clock_failure(after_outcome);
}
