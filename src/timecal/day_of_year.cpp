/*
 * Counts days from 0 at 1 January; a month outside 1-12 adds no earlier days.
 */
#include "timecal/calendar.h"

std::int16_t day_of_year(std::int16_t year, std::int16_t month, std::int16_t day) {
    std::int16_t before = 0;
    if (month >= 1 && month <= 12) before = days_before_month[is_leap_year(year) ? 1 : 0][month - 1];
    return static_cast<std::int16_t>(before + day - 1);
}
