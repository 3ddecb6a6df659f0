/*
 * Wraps the difference between a clock reading and a reference to the nearer side of midnight,
 * then derives the rounded offset, the correction and the verdict from it.
 */
#include "clock_comparison.h"

#include "rtc_at_moment.h"

namespace {

constexpr std::int32_t MS_PER_MINUTE = 60000;

// Halves away from zero.
std::int32_t rounded_quotient(std::int32_t value, std::int32_t divisor) {
    std::int32_t magnitude = (value < 0 ? -value : value) + divisor / 2;
    return value < 0 ? -(magnitude / divisor) : magnitude / divisor;
}

void settle(std::int32_t rtc_ms, std::int32_t reference_ms, clock_comparison* result) {
    std::int32_t offset = (rtc_ms - reference_ms) % MS_PER_DAY;
    // Readings of 1000 and 86399000 differ by -86398000, which becomes 2000: two seconds ahead
    // across midnight.
    if (offset < -MS_PER_DAY / 2) offset += MS_PER_DAY;
    if (offset >= MS_PER_DAY / 2) offset -= MS_PER_DAY;
    result->reference_ms = reference_ms;
    result->offset_ms = offset;
    result->offset_tenths = rounded_quotient(offset, 100);
    result->correction = -rounded_quotient(offset, 1000);
    bool far = offset <= -DRIFT_LIMIT_MS || offset >= DRIFT_LIMIT_MS;
    result->verdict = far ? COMPARISON_NOT_DRIFT : result->correction == 0 ? COMPARISON_RIGHT : COMPARISON_CORRECT;
}

}  // namespace

void compare_with_minute(std::int32_t rtc_ms, clock_comparison* result) {
    // Adding half a minute rounds to the nearest one; 86390000 gives 86400000, which the remainder
    // below turns into midnight, 0.
    std::int32_t minute = (rtc_ms + MS_PER_MINUTE / 2) / MS_PER_MINUTE * MS_PER_MINUTE;
    settle(rtc_ms, minute % MS_PER_DAY, result);
    if (result->offset_ms < -MINUTE_SURE_MS || result->offset_ms > MINUTE_SURE_MS) {
        result->verdict = COMPARISON_MINUTE_UNSURE;
    }
}

void compare_with_time(std::int32_t rtc_ms, std::int32_t reference_ms, clock_comparison* result) {
    settle(rtc_ms, reference_ms, result);
}
