#include "correct/settle_intent.h"

#include <cstdint>

#include "correct/record_step.h"
#include "correct/set_system_clock.h"
#include "machine/machine_ops.h"
#include "run/end_run.h"
#include "runtime/same_text.h"
#include "runtime/stream.h"
#include "textio/format_output.h"
#include "timecal/elapsed_seconds.h"
#include "timecal/move_time.h"
#include "timecal/read_rtc_tm.h"

namespace {

constexpr double MS_PER_SECOND = 1000.0;
// What the factor does not know of the RTC's rate against the time since
// boot, and the readings' own uncertainty: the RTC's movement must lie within
// this of one outcome, and the two outcomes further apart than twice it.
constexpr double READING_UNCERTAINTY = 0.3;      /* seconds */
constexpr double RATE_UNCERTAINTY = 5.0e-6;      /* seconds per second */

double magnitude(double value) { return value < 0.0 ? -value : value; }

/* the file and the journal write a number to 13 digits: read back, the same
   number may differ in its last bit */
constexpr double SAME_NUMBER = 1.0e-11;

bool same_number(double first, double second) {
    return magnitude(first - second) <= SAME_NUMBER * (magnitude(first) + magnitude(second)) + 1.0e-300;
}

// Whether the file holds the record a rate intent adopts: its numbers, and
// both its times the intent's reading.
bool holds_adopted(const inf_record* record, const journal_line* intent) {
    return same_number(record->adj_factor, intent->factor) && same_number(record->adj_residue, intent->residue) &&
           same_number(record->adj_total, intent->total) &&
           elapsed_seconds(&intent->reading, &record->last_adjust) == 0.0 &&
           elapsed_seconds(&intent->reading, &record->base_time) == 0.0;
}

// A rate adopted moves no clock: the file alone tells whether its write
// was made.
void settle_rate(const inf_record* record, journal_state* journal) {
    journal_line settled = journal->pending;
    settled.kind = holds_adopted(record, &settled) ? JOURNAL_RATE : JOURNAL_UNDONE;
    journal_append(journal, &settled);
    if (settled.kind == JOURNAL_RATE) stream_print(std_err, "The new rate put into the file by a run cut off is now recorded.\n");
}

}  // namespace

void settle_intent(stream* file, inf_record* record, journal_state* journal) {
    if (journal->pending.operation == JOURNAL_RATE) {
        settle_rate(record, journal);
        return;
    }
    const journal_line intent = journal->pending;
    time_record now = {};
    std::int16_t outcome = read_rtc_tm(&now);
    if (outcome != CLOCK_OK) end_run_clock_failure(outcome);
    char boot_id[JOURNAL_BOOT_ID_SIZE];
    std::int64_t since_boot_ms = 0;
    std::int64_t asleep_ms = 0;
    bool same_boot = intent.has_boot &&
                     machine_boot_time(boot_id, JOURNAL_BOOT_ID_SIZE, &since_boot_ms, &asleep_ms) == MACHINE_OK &&
                     same_text(boot_id, intent.boot_id);
    if (!same_boot) end_run_unknown_step(intent.step);

    // A clock that loses time (a positive factor) moves by less than the time
    // since boot.
    double interval = static_cast<double>(since_boot_ms - intent.uptime_ms) / MS_PER_SECOND;
    double moved = elapsed_seconds(&intent.reading, &now) - interval * (1.0 - record->adj_factor);
    double tolerance = READING_UNCERTAINTY + RATE_UNCERTAINTY * magnitude(interval);
    if (2.0 * tolerance >= magnitude(static_cast<double>(intent.step))) end_run_unknown_step(intent.step);

    journal_line settled = intent;
    if (magnitude(moved) < tolerance) {
        settled.kind = JOURNAL_UNDONE;
        journal_append(journal, &settled);
        return;
    }
    if (magnitude(moved - intent.step) >= tolerance) end_run_unknown_step(intent.step);
    // A calibration period begun since the intent, but for a setting's own,
    // is an install or a reset whose line a damaged journal lost: the record
    // of the step would undo it.
    if (intent.operation != JOURNAL_SETTING && elapsed_seconds(&intent.reading, &record->base_time) > 0.0) {
        end_run_unknown_step(intent.step);
    }

    record->adj_factor = intent.factor;
    record->adj_residue = intent.residue;
    record->adj_total = intent.total;
    // The corrected clock's time at the intent, which the step's own reading
    // after it would have been but for the second or two the step took; a
    // setting's new period begins there too.
    if (intent.operation != JOURNAL_MANUAL) {
        record->last_adjust = intent.reading;
        move_time(&record->last_adjust, intent.step);
    }
    if (intent.operation == JOURNAL_SETTING) record->base_time = record->last_adjust;
    if (!record_step(record, file)) end_run_unrecorded_step(static_cast<std::int16_t>(intent.step));
    // The run may have been cut off before the system clock's step, which a
    // setting from the stepped RTC makes up; after it, the setting changes
    // nothing.
    outcome = set_system_clock();
    settled.kind = intent.operation;
    journal_append(journal, &settled);
    stream_print(std_err, "The step of %s%ld s by a run cut off is now recorded.\n", intent.step >= 0 ? "+" : "",
                 intent.step);
    if (outcome != CLOCK_OK) end_run_clock_failure(outcome);
}
