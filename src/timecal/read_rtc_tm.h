#pragma once

#include <cstdint>

#include "timecal/time_record.h"

/* outcomes of a reading of the real-time clock */
constexpr std::int16_t CLOCK_OK = 0;
constexpr std::int16_t CLOCK_REFUSED = 1;  /* the machine refused a request */
constexpr std::int16_t CLOCK_STOPPED = 2;  /* the seconds did not change within the bound */

/* machine milliseconds the wait for a tick may last */
constexpr std::int64_t TICK_WAIT_LIMIT_MS = 2000;

// Fills the record with the clock's date and time, read just after its
// seconds change. Returns CLOCK_OK, CLOCK_REFUSED or CLOCK_STOPPED.
std::int16_t read_rtc_tm(time_record* now);

// Fills the record with the clock's date and time as it reads them now,
// without waiting for the tick: for a reading whose second does not matter.
// Returns CLOCK_OK or CLOCK_REFUSED.
std::int16_t read_rtc_at_once(time_record* now);

// Fills the record with the clock's date as it reads it now and the time
// given, without waiting for the tick or reading the time: for a step that
// already knows the time it started from. Returns CLOCK_OK or CLOCK_REFUSED.
std::int16_t read_rtc_date(std::int16_t hour, std::int16_t minute, std::int16_t second, time_record* now);
