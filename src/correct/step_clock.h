#pragma once

#include <cstdint>

// Where a step started: the clock's time at the tick the step waited for,
// and the days from the clock's date once the step is done back to the date
// it started on.
struct step_start {
    std::int16_t hour;
    std::int16_t minute;
    std::int16_t second;
    std::int16_t days_back;
};

// Steps the real-time clock and the DOS clock by seconds, from the clock's
// current reading, carrying the date across midnight. Returns CLOCK_OK,
// CLOCK_REFUSED or CLOCK_STOPPED; *rtc_stepped tells whether the real-time
// clock's time was set to the stepped time before anything failed.
// *start is filled once the tick was seen.
std::int16_t step_clock(std::int16_t seconds, bool* rtc_stepped, step_start* start);

inline std::int16_t step_clock(std::int16_t seconds, bool* rtc_stepped) {
    step_start start = {};
    return step_clock(seconds, rtc_stepped, &start);
}
