/*
 * Fills one journal line from a reading, a record and the machine's power history, and appends a
 * finished line within a single open and close of the journal.
 */
#include "journal/record_line.h"

#include "journal/journal_file.h"
#include "journal/journal_power.h"
#include "machine/machine_ops.h"

std::int16_t tick_phase_ms(std::int64_t tick_ms) {
    std::int64_t phase = machine_monotonic_ms() - tick_ms;
    // A tick noted later than now gives 0 and 1250 ms gives 999, so the phase fits the three
    // digits the journal prints.
    if (phase < 0) phase = 0;
    if (phase > 999) phase = 999;
    return static_cast<std::int16_t>(phase);
}

void record_line(journal_kind kind, const time_record* reading, std::int16_t phase_ms, std::int32_t step,
                 const inf_record* record, journal_line* line) {
    *line = journal_line{};
    line->kind = kind;
    line->reading = *reading;
    line->phase_ms = phase_ms;
    line->step = step;
    line->has_record = true;
    line->factor = record->adj_factor;
    line->residue = record->adj_residue;
    line->total = record->adj_total;
    take_power(line);
}

void journal_record(const char* inf_file, journal_line* line) {
    journal_state journal = {};
    journal_open(inf_file, true, &journal);
    journal_append(&journal, line);
    journal_close(&journal);
}
