// The warning that the RTC and the system clock disagree by more than a day
// before a step: one of them is plainly wrong (an RTC reset by a flat battery
// and hidden by a clock epoch at boot, a system clock set by hand), and a
// hand correction cannot mend a clock days out.
#pragma once

/* one line with its newline: the RTC's date, then the system clock's, each
   month, day and year */
inline constexpr const char* DATES_APART_WARNING =
    "Warning: the RTC says %02d/%02d/%4d and the system clock %02d/%02d/%4d; set the wrong one right and "
    "start a new calibration (see skewadj(8)).\n";

// Writes the warning to the standard error stream when the machine's RTC and
// system clock are more than a day apart; otherwise, and when the machine has
// no system clock to compare (DOS: the warning is not built there) or cannot
// read a clock, nothing. Asks the RTC:
// an adjustment calls it once the information file is locked.
void warn_if_dates_apart();
