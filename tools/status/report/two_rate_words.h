// The words every report of two rates shares: the rates while running and
// off, the share of time off, the next check and its reason.
#pragma once

#include <string>

#include "model/status_drift.h"

// Whether the report speaks of two rates: the journal tells time off and
// the fit is not held to one rate.
bool tells_two_rates(const status_drift* drift);

// "the RTC gains ... while running, gains ... while off, off 64.2 % of the
// time; told apart by the readings" and its likes.
std::string two_rates_text(const drift_fit* fit);

// When and why the next check: "2027-01-11 08:10:00, first thing after the
// next long time off (...)"; empty when none is planned.
std::string next_check_text(const status_drift* drift, bool local);

// "after_off" or "end_of_on" for a NEXT_ reason.
const char* next_reason_name(int reason);
