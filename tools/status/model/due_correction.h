// The step the next automatic run would make at the facts' reading of the
// RTC, and the residue it would leave: the factor times the time since the
// last adjustment, and with two rates adopted what they owe beyond it,
// summed over the journal by the run's own code.
#pragma once

#include "model/status_drift.h"
#include "model/status_facts.h"

// Sets the facts' due_seconds and residue_after where the clock was read.
// The journal is the drift's, read again under a shared lock: as in the run,
// one damaged (a line or its version line unread) or one that does not tell
// the time off since the last adjustment leaves the factor alone, and so
// does one missing or unreadable.
void reckon_due_correction(const status_drift* drift, status_facts* facts);
