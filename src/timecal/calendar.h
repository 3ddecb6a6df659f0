// The calendar of the real-time clock: every year divisible by 4 is a leap
// year, 1900 and 2100 included, as the clock chip counts them.
#pragma once

#include <cstdint>

#include "timecal/time_record.h"

/* Rows: common year, leap year. Columns: January to December. */
inline constexpr std::int16_t days_before_month[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
inline constexpr std::int16_t days_in_month[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Full year (1996, not 96).
constexpr bool is_leap_year(int year) { return year % 4 == 0; }

// The length of month tm_mon (0-11) of the full year; 0 for a month outside
// the table.
constexpr std::int16_t month_length(int year, int tm_mon) {
    if (tm_mon < 0 || tm_mon > 11) return 0;
    return days_in_month[is_leap_year(year) ? 1 : 0][tm_mon];
}

// Fills every field from a full year, a month 1-12 and the rest, unchecked.
void make_tm(std::int16_t year, std::int16_t month, std::int16_t day, std::int16_t hour,
             std::int16_t minute, std::int16_t second, time_record* record);

// Days of the year before the date: 0 for 1 January. A month outside 1-12
// counts no days before it, so no table is read outside its bounds.
std::int16_t day_of_year(std::int16_t year, std::int16_t month, std::int16_t day);

// Days since 1 January 1900, from tm_year and tm_yday alone.
std::int32_t day_number(const time_record* record);

// 0 = Sunday, from the day number.
std::int16_t day_of_week(const time_record* record);
