#pragma once

#include "infofile/inf_record.h"
#include "journal/journal_file.h"

struct stream;

// Settles the intent that the journal leaves pending, from a run cut off
// between its intent and the record of its step. In the same boot, the RTC's
// movement since the intent against the time since boot tells whether the
// step reached the RTC: when it did, the record the run would have written
// goes over the file (*record becomes it), the system clock is set from the
// RTC, and the journal gets the line the run would have written; when it
// did not, the journal gets an undone line. Where it cannot be told, the run
// ends with EXIT_UNKNOWN_STEP and nothing changed. A rate's intent moved no
// clock: the rate line when the file holds the record it adopts, else an
// undone line.
void settle_intent(stream* file, inf_record* record, journal_state* journal);
