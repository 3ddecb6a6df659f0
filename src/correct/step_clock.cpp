// Placeholder until clock stepping is built.
#include "correct/step_clock.h"

#include "timecal/read_rtc_tm.h"

std::int16_t step_clock(std::int16_t, bool* rtc_stepped) {
    *rtc_stepped = false;
    return CLOCK_REFUSED;
}
