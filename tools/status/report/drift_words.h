// The words and numbers every report of the drift shares.
#pragma once

#include <string>

#include "model/status_drift.h"

/* in the factor's sense: seconds of correction per second, negative when the RTC gains */
inline double correction_ratio(double rate) { return -rate; }

// "used", "blunder" or "unconfirmed" for a POINT_ verdict.
const char* verdict_name(int verdict);

// "hand", "setting", "rate" or "install" for a reading's ENTRY_ kind.
const char* entry_name(int kind);

// The clock's own rate: "gains 1.296 +/- 0.003 s a day (+15.000 +/- 0.035
// ppm)"; rate in seconds per second, positive when the RTC gains.
std::string clock_rate_text(double rate, double sigma);

// The one line, its newline included, that says why the fitted rate may not
// go into the file; empty when it may.
std::string rate_refusal(const status_drift* drift);

// The command that puts the fitted rate into the file: named, the file was
// named on the command line.
std::string apply_rate_command(const char* inf_file, bool named);

// The date and time of seconds since 1970 on the RTC's timescale.
std::string reading_text(double seconds, bool local);
