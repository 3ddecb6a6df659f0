#include "timecal/calendar.h"

void make_tm(std::int16_t year, std::int16_t month, std::int16_t day, std::int16_t hour,
             std::int16_t minute, std::int16_t second, time_record* record) {
    record->tm_sec = second;
    record->tm_min = minute;
    record->tm_hour = hour;
    record->tm_mday = day;
    record->tm_mon = static_cast<std::int16_t>(month - 1);
    record->tm_year = static_cast<std::int16_t>(year - 1900);
    record->tm_yday = day_of_year(year, month, day);
    record->tm_isdst = 0;
    record->tm_hsec = 0;
    // The weekday is derived last: it reads the tm_year and tm_yday just stored.
    record->tm_wday = day_of_week(record);
}
