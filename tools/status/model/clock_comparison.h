// The RTC against a reference clock at one moment: the offset, and the
// correction by hand that skewadj should be given for it.
#pragma once

#include <cstdint>

#include "model/expected_error.h"

constexpr int COMPARISON_CORRECT = 0;         /* run skewadj with the correction */
constexpr int COMPARISON_RIGHT = 1;           /* within half a second: nothing to correct */
constexpr int COMPARISON_MINUTE_UNKNOWN = 2;  /* no drift learned to tell the minute by */
constexpr int COMPARISON_NOT_DRIFT = 3;       /* too far off to be drift */
constexpr int COMPARISON_MINUTE_NONE = 4;     /* no minute gives an offset near the one expected */
constexpr int COMPARISON_MINUTES_SEVERAL = 5; /* more than one does */

/* drift of weeks or months is seconds or minutes; half an hour is a wrong
   timescale or a clock never set */
constexpr std::int32_t DRIFT_LIMIT_MS = 1800000;

struct clock_comparison {
    std::int32_t reference_ms;   /* the reference's time of day, ms from midnight */
    std::int32_t offset_ms;      /* the RTC minus the reference, -12 h to under +12 h */
    std::int32_t offset_tenths;  /* the same in tenths of a second, half away from zero */
    std::int32_t correction;     /* skewadj's argument: -offset_ms in whole seconds, half away from zero */
    int verdict;
    bool nearest;                /* a whole minute: the one nearest to the RTC's time */
};

// The RTC's time of day rtc_ms against the whole minute whose offset lies
// within the window of the error expected. With a verdict that names no
// minute (unknown, none, several) the offsets are the nearest minute's.
void compare_with_minute(std::int32_t rtc_ms, const expected_error* expected, clock_comparison* result);

// The RTC's time of day rtc_ms against the reference's time of day
// reference_ms, across midnight the nearer way.
void compare_with_time(std::int32_t rtc_ms, std::int32_t reference_ms, clock_comparison* result);
