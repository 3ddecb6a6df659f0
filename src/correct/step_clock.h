#pragma once

#include <cstdint>

// Steps the real-time clock and the DOS clock by seconds, from the clock's
// current reading, carrying the date across midnight. Returns CLOCK_OK,
// CLOCK_REFUSED or CLOCK_STOPPED; *rtc_stepped tells whether the real-time
// clock's time was set to the stepped time before anything failed.
std::int16_t step_clock(std::int16_t seconds, bool* rtc_stepped);
