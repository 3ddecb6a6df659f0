#include "correct/dates_apart_warning.h"

#include <cstdint>

#include "machine/machine_ops.h"
#include "runtime/stream.h"
#include "textio/format_output.h"
#include "timecal/move_date.h"
#include "timecal/read_rtc_tm.h"

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;
/* past the reach of any clock's calendar either way, and within the walk's range */
constexpr double FARTHEST_DAYS = 80000.0;

// The system clock's date, in the RTC's timescale, from the RTC's reading and
// how far the RTC is ahead of it.
void system_date(const time_record* rtc, double rtc_minus_system, time_record* date) {
    double of_day = (rtc->tm_hour * 60.0 + rtc->tm_min) * 60.0 + rtc->tm_sec;
    double day_offset = (of_day - rtc_minus_system) / SECONDS_PER_DAY;
    if (day_offset > FARTHEST_DAYS) day_offset = FARTHEST_DAYS;
    if (day_offset < -FARTHEST_DAYS) day_offset = -FARTHEST_DAYS;
    auto days = static_cast<std::int32_t>(day_offset);
    if (days > day_offset) --days;
    *date = *rtc;
    move_date(date, days);
}

}  // namespace

void warn_if_dates_apart() {
    double rtc_minus_system = 0.0;
    if (machine_rtc_offset(OFFSET_WITHIN_A_SECOND, &rtc_minus_system) != MACHINE_OK) return;
    // A measure that is no number says nothing either.
    if (!(rtc_minus_system > SECONDS_PER_DAY || rtc_minus_system < -SECONDS_PER_DAY)) return;
    time_record rtc = {};
    if (read_rtc_at_once(&rtc) != CLOCK_OK) return;
    time_record system = {};
    system_date(&rtc, rtc_minus_system, &system);
    stream_print(std_err, DATES_APART_WARNING, rtc.tm_mon + 1, rtc.tm_mday, rtc.tm_year + 1900, system.tm_mon + 1,
                 system.tm_mday, system.tm_year + 1900);
}
