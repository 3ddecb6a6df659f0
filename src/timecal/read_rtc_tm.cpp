// Placeholder until reading the clock is built.
#include "timecal/read_rtc_tm.h"

std::int16_t read_rtc_tm(time_record*) { return CLOCK_REFUSED; }
