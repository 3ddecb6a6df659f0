#include "model/clock_comparison.h"

#include <cmath>

#include "model/rtc_at_moment.h"

namespace {

constexpr std::int32_t MS_PER_MINUTE = 60000;
/* minutes either way past which a window is not worth counting through */
constexpr double MINUTES_COUNTED = 720.0;

// Halves away from zero.
std::int32_t rounded_quotient(std::int32_t value, std::int32_t divisor) {
    std::int32_t magnitude = (value < 0 ? -value : value) + divisor / 2;
    return value < 0 ? -(magnitude / divisor) : magnitude / divisor;
}

void settle(std::int32_t rtc_ms, std::int32_t reference_ms, clock_comparison* result) {
    std::int32_t offset = (rtc_ms - reference_ms) % MS_PER_DAY;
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

void compare_with_minute(std::int32_t rtc_ms, const expected_error* expected, clock_comparison* result) {
    std::int32_t minute = (rtc_ms + MS_PER_MINUTE / 2) / MS_PER_MINUTE * MS_PER_MINUTE;
    settle(rtc_ms, minute % MS_PER_DAY, result);
    result->nearest = true;
    if (expected->source == EXPECTED_NOTHING) {
        result->verdict = COMPARISON_MINUTE_UNKNOWN;
        return;
    }
    // The offsets a whole minute allows are the nearest one's plus whole
    // minutes: those in the window are counted in minutes from it.
    double nearest_minutes = result->offset_ms / static_cast<double>(MS_PER_MINUTE);
    double low = (expected->seconds - expected->window) / 60.0 - nearest_minutes;
    double high = (expected->seconds + expected->window) / 60.0 - nearest_minutes;
    if (!(low > -MINUTES_COUNTED && high < MINUTES_COUNTED)) {
        result->verdict = COMPARISON_MINUTES_SEVERAL;
        return;
    }
    double first = std::ceil(low);
    double last = std::floor(high);
    if (first > last) {
        result->verdict = COMPARISON_MINUTE_NONE;
        return;
    }
    if (first < last) {
        result->verdict = COMPARISON_MINUTES_SEVERAL;
        return;
    }
    // The reference showed that many minutes before the nearest one.
    std::int32_t minutes = static_cast<std::int32_t>(first);
    std::int32_t reference = ((minute - minutes * MS_PER_MINUTE) % MS_PER_DAY + MS_PER_DAY) % MS_PER_DAY;
    settle(rtc_ms, reference, result);
    result->nearest = minutes == 0;
}

void compare_with_time(std::int32_t rtc_ms, std::int32_t reference_ms, clock_comparison* result) {
    settle(rtc_ms, reference_ms, result);
}
