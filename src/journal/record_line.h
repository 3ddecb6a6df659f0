#pragma once

#include <cstdint>

#include "infofile/inf_record.h"
#include "journal/journal_line.h"

// The line of an operation on the record: the reading it worked from, the
// milliseconds from that reading's tick to the run's decision, the seconds
// stepped, the record after it, and the machine's power history now. The
// totals are the journal's to fill in.
void record_line(journal_kind kind, const time_record* reading, std::int16_t phase_ms, std::int32_t step,
                 const inf_record* record, journal_line* line);

// The milliseconds from the tick that the machine's own time saw at tick_ms
// to now, 0 to 999.
std::int16_t tick_phase_ms(std::int64_t tick_ms);

// Opens the journal of the information file, appends the line and closes it.
void journal_record(const char* inf_file, journal_line* line);
