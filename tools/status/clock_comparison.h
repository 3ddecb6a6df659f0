// The RTC against a reference clock at one moment: the offset, and the
// correction by hand that skewadj should be given for it.
#pragma once

#include <cstdint>

constexpr int COMPARISON_CORRECT = 0;       /* run skewadj with the correction */
constexpr int COMPARISON_RIGHT = 1;         /* within half a second: nothing to correct */
constexpr int COMPARISON_MINUTE_UNSURE = 2; /* too far from a whole minute to tell which one */
constexpr int COMPARISON_NOT_DRIFT = 3;     /* too far off to be drift */

/* beyond this a clock may as well be a minute off the other way */
constexpr std::int32_t MINUTE_SURE_MS = 20000;
/* drift of weeks or months is seconds or minutes; half an hour is a wrong
   timescale or a clock never set */
constexpr std::int32_t DRIFT_LIMIT_MS = 1800000;

struct clock_comparison {
    std::int32_t reference_ms;   /* the reference's time of day, ms from midnight */
    std::int32_t offset_ms;      /* the RTC minus the reference, -12 h to under +12 h */
    std::int32_t offset_tenths;  /* the same in tenths of a second, half away from zero */
    std::int32_t correction;     /* skewadj's argument: -offset_ms in whole seconds, half away from zero */
    int verdict;
};

// The RTC's time of day rtc_ms against the whole minute nearest to it.
void compare_with_minute(std::int32_t rtc_ms, clock_comparison* result);

// The RTC's time of day rtc_ms against the reference's time of day
// reference_ms, across midnight the nearer way.
void compare_with_time(std::int32_t rtc_ms, std::int32_t reference_ms, clock_comparison* result);
