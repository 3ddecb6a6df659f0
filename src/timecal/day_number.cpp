#include "timecal/calendar.h"

std::int32_t day_number(const time_record* record) {
    // (tm_year - 1) / 4 truncates toward zero: one extra day for each year
    // divisible by 4 from 1901 up to the year before the record's.
    std::int32_t year = record->tm_year;
    return 365 * year + (year - 1) / 4 + record->tm_yday;
}

std::int16_t day_of_week(const time_record* record) {
    // Day 0, 1 January 1900, was a Monday.
    return static_cast<std::int16_t>((day_number(record) + 1) % 7);
}
