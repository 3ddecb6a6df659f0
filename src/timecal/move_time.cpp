#include "timecal/move_time.h"

#include "timecal/calendar.h"

namespace {

constexpr std::int32_t SECONDS_PER_DAY = 86400;

}  // namespace

void move_time(time_record* time, std::int32_t seconds) {
    std::int32_t of_day = (time->tm_hour * 60 + time->tm_min) * std::int32_t{60} + time->tm_sec + seconds;
    std::int32_t days = of_day / SECONDS_PER_DAY;
    of_day %= SECONDS_PER_DAY;
    if (of_day < 0) {
        of_day += SECONDS_PER_DAY;
        --days;
    }
    std::int16_t year = static_cast<std::int16_t>(time->tm_year + 1900);
    std::int16_t month = time->tm_mon;
    std::int16_t day = time->tm_mday;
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
            static_cast<std::int16_t>(of_day / 60 % 60), static_cast<std::int16_t>(of_day % 60), time);
}
