#include "correct/adjust_clock.h"

#include "correct/commit_step.h"
#include "correct/dates_apart_warning.h"
#include "correct/owed_correction.h"
#include "correct/settle_intent.h"
#include "correct/two_rates.h"
#include "infofile/read_inf_file.h"
#include "journal/journal_file.h"
#include "journal/journal_power.h"
#include "journal/record_line.h"
#include "machine/machine_ops.h"
#include "run/end_run.h"
#include "runtime/stream.h"
#include "textio/format_output.h"
#include "textio/is_finite.h"
#include "timecal/elapsed_seconds.h"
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
    std::int16_t reading = read_rtc_tm(&before);
    std::int64_t tick_ms = machine_monotonic_ms();
    // The time since boot at the same tick, for a run that settles this one's
    // intent to measure the RTC's movement against, and the rest of the
    // power history for the step's lines.
    journal_line boot = {};
    take_power(&boot);
    if (reading != CLOCK_OK) end_run_clock_failure(reading);

    // With two rates adopted the time off since the last adjustment earns at
    // the rate while off; a correction by hand learns the factor apart from
    // what they owed beyond it.
    journal_line present = boot;
    present.reading = before;
    two_rates_sum rates = {};
    sum_two_rates(&journal, &record, &present, &rates);
    double period_excess = rates.outcome == TWO_RATES_HELD && rates.has_period ? rates.over_period : 0.0;
    std::int16_t seconds = manual_seconds;
    if (manual_seconds == 0 && rates.outcome == TWO_RATES_HELD) {
        seconds = owed_correction_beside(&record, &before, rates.since_adjust, &record.adj_residue);
    } else if (manual_seconds == 0) {
        seconds = owed_correction(&record, &before, &record.adj_residue);
    }
    if (manual_seconds == 0) tell_two_rates_fallback(inf_file, rates.outcome);
    std::int16_t phase_ms = tick_phase_ms(tick_ms);
    // Only a damaged record earns a correction beyond every number, and no
    // file could hold what would be left of it.
    if (!is_finite(record.adj_residue)) end_run_invalid_file(inf_file);
    record.adj_total = seconds + record.adj_total;
    // Decided before the step, so that the intent carries the record the run
    // leaves.
    journal_kind operation = operation_of(&record, &before, manual_seconds);

    // The clocks move, and the run's writes are made, in their protocol's
    // order.
    step_plan plan = {inf_file, file,     &journal, as_read, record,
                      operation, seconds, before, phase_ms, boot, period_excess};
    step_outcome outcome = {};
    commit_step(&plan, &outcome);
    if (operation == JOURNAL_SETTING) {
        stream_print(std_err,
                     "Correction taken as a setting: %s%d s would mean a drift beyond 200 ppm; the factor is kept and "
                     "a new calibration period begins now.\n",
                     seconds > 0 ? "+" : "", seconds);
    }
    if (outcome.step != CLOCK_OK) end_run_clock_failure(outcome.step);
    if (outcome.after != CLOCK_OK) end_run_clock_failure(outcome.after);
}
