// The drift that the hardware-clock tools keep in /etc/adjtime: hwclock
// --adjust steps the RTC by it, so with skewadj correcting the same clock the
// drift would be corrected twice.
#pragma once

#include <string>

/* where hwclock keeps its drift, the time of its last adjustment and the RTC's timescale */
constexpr const char* ADJTIME_PATH = "/etc/adjtime";

// The file the warning reads: ADJTIME_PATH, or for the tests alone the path
// in SKEWADJ_STATUS_ADJTIME. Nothing else reads it from there: the RTC's
// timescale still comes from ADJTIME_PATH.
const char* adjtime_path();

// One line with its newline when the first field of the file's first line,
// hwclock's drift in seconds a day, is a number other than zero; empty when
// it is zero, is no number, or the file is missing or cannot be read.
std::string adjtime_drift_warning(const char* path);
