/*
 * Works out the step due at the moment the facts were read. The journal named by the drift is
 * opened again and summed together with a line made up for that moment; the outcome decides
 * whether the sum since the last adjustment joins the factor's correction or the factor stands
 * alone.
 */
#include "model/due_correction.h"

#include <cstring>

#include "correct/owed_correction.h"
#include "correct/two_rates.h"
#include "journal/journal_file.h"
#include "runtime/stream.h"

namespace {

// What the journal tells of two rates at the facts' reading, from a line
// for that moment: the reading, the boot, its uptime and its time asleep.
two_rates_sum two_rates_at_reading(const status_drift* drift, const status_facts* facts) {
    // Each early return hands back this zeroed sum, with no time since the adjustment counted.
    two_rates_sum sum = {};
    if (drift->journal != HISTORY_READ && drift->journal != HISTORY_UNKNOWN) return sum;
    stream* file = stream_open(drift->history.path.c_str(), "rb");
    if (file == nullptr) return sum;
    if (stream_lock_shared(file) != 0) {
        static_cast<void>(stream_close(file));
        return sum;
    }
    journal_state journal = {};
    journal.file = file;
    // A single skipped line is enough to mark the journal damaged, since the time it told of would
    // be absent from the sum.
    journal.damaged = drift->journal == HISTORY_UNKNOWN || drift->history.lines_skipped > 0;
    journal_line present = {};
    present.reading = facts->now;
    present.has_boot = facts->boot_known;
    // The time asleep is known only along with the boot, so one flag governs both fields.
    present.has_asleep = facts->boot_known;
    std::memcpy(present.boot_id, facts->boot_id, sizeof present.boot_id);
    present.uptime_ms = facts->uptime_ms;
    present.asleep_ms = facts->asleep_ms;
    sum_two_rates(&journal, &facts->record, &present, &sum);
    static_cast<void>(stream_close(file));
    return sum;
}

}  // namespace

void reckon_due_correction(const status_drift* drift, status_facts* facts) {
    // With no reading of the clock, due_seconds and residue_after keep what the caller put there.
    if (!facts->clock_read) return;
    two_rates_sum rates = two_rates_at_reading(drift, facts);
    if (rates.outcome == TWO_RATES_HELD) {
        facts->due_seconds =
            owed_correction_beside(&facts->record, &facts->now, rates.since_adjust, &facts->residue_after);
    } else {
        facts->due_seconds = owed_correction(&facts->record, &facts->now, &facts->residue_after);
    }
}
