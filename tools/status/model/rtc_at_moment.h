// The real-time clock's time of day at a moment already past, to the
// millisecond, although the clock answers whole seconds: its reading at the
// next tick edge, less the machine time from the moment to that edge.
#pragma once

#include <cstdint>

constexpr std::int32_t MS_PER_DAY = 86400000;

// Reads the RTC (1Ah, AH = 02h) until its time differs from the first
// reading, and notes the machine's monotonic time as the reading that differs
// is answered: that is the tick edge, as the host's update interrupt and the
// simulated PC's millisecond per request both give it. moment_ms is a
// monotonic time of the machine before the call. Sets *rtc_ms to the RTC's
// time of day then, in milliseconds from its midnight (0 to MS_PER_DAY - 1).
// The wait is bounded by TICK_WAIT_LIMIT_MS of machine time. Returns CLOCK_OK,
// CLOCK_REFUSED or CLOCK_STOPPED (read_rtc_tm.h); *rtc_ms is set only for
// CLOCK_OK.
std::int16_t rtc_at_moment(std::int64_t moment_ms, std::int32_t* rtc_ms);
