// One line saying what the last run did, in the words of the report: for the
// service, whose runs print nothing, to leave in the system's journal.
#pragma once

#include <string>

#include "model/status_drift.h"
#include "model/status_facts.h"

// The line, with its newline, from the journal's last line, the file's
// record and the offset the system clock still has to slew (slewing false:
// none, or the machine slews nothing); the fit's rate added where it
// disagrees with the file's factor.
std::string last_run_line(const status_facts* facts, const status_drift* drift, bool slewing, double slew_left);
