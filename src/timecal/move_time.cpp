/*
 * Splits the time of day plus the offset into whole days and a second of the day, steps the date a
 * day at a time, then rebuilds the record with make_tm, which also sets tm_hsec to 0.
 */
#include "timecal/move_time.h"

#include "timecal/calendar.h"

namespace {

constexpr std::int32_t SECONDS_PER_DAY = 86400;

}  // namespace

void move_time(time_record* moment, std::int32_t seconds) {
    const time_record from = *moment;
    std::int32_t minutes = static_cast<std::int32_t>(from.tm_hour) * 60 + from.tm_min;
    std::int32_t moved = minutes * 60 + from.tm_sec + seconds;
    std::int32_t days = moved / SECONDS_PER_DAY;
    // Division truncates toward zero, so a negative remainder needs one day less: -1 gives days -1
    // and of_day 86399, which is 23:59:59.
    if (moved % SECONDS_PER_DAY < 0) --days;
    std::int32_t of_day = moved - days * SECONDS_PER_DAY;
    std::int16_t year = static_cast<std::int16_t>(from.tm_year + 1900);
    std::int16_t month = from.tm_mon;
    std::int16_t day = from.tm_mday;
    for (; days > 0; --days) {
        if (++day > month_length(year, month)) {
            day = 1;
            if (++month == 12) {
                month = 0;
                ++year;
            }
        }
    }
    for (; days < 0; ++days) {
        if (--day < 1) {
            if (--month < 0) {
                month = 11;
                --year;
            }
            day = month_length(year, month);
        }
    }
    make_tm(year, static_cast<std::int16_t>(month + 1), day, static_cast<std::int16_t>(of_day / 3600),
            static_cast<std::int16_t>(of_day / 60 % 60), static_cast<std::int16_t>(of_day % 60), moment);
}
