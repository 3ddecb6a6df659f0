// --apply-rate where the fit confirms two rates, the correction rate while
// the machine runs and while it is off: adopted as one rate is, the file's
// factor the average for the usual share of time off, and the intent and
// the rate line carrying the difference of the rates and that share.
#pragma once

#include <string>

#include "infofile/inf_record.h"
#include "journal/journal_file.h"
#include "model/status_drift.h"
#include "model/status_facts.h"

// Why the two rates fitted are not adopted: they are the journal's
// adoption already, with the factor the fitted average; or the average is
// beyond every PC clock's drift. Empty where they may be adopted.
std::string two_rates_refusal(const status_drift* drift);

// The difference and the share the facts hold, given to the line (a rate
// intent or the rate line).
void carry_two_rates(const status_facts* facts, journal_line* line);

// What was adopted, in the clock's own sign: the rate while running and
// while off, and the share of time off they average over.
std::string two_rates_text(const status_facts* facts, double factor);
