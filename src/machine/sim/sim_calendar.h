// The simulated PC's calendar, to the millisecond. Times are counted in
// milliseconds from 0001-01-01 00:00:00.000, and every year divisible by 4 is a
// leap year, as the real-time clock chip counts them. The simulation keeps this
// arithmetic apart from skewadj's own, so that it can check skewadj's.
#pragma once

#include <cstdint>
#include <string>

constexpr std::int64_t SIM_MS_PER_DAY = 86400000;
constexpr std::int64_t SIM_FIRST_YEAR = 1;
constexpr std::int64_t SIM_LAST_YEAR = 9999;
/* days from the first year to the end of the last, one year in four leap */
constexpr std::int64_t SIM_CALENDAR_DAYS = 365 * SIM_LAST_YEAR + SIM_LAST_YEAR / 4;
/* 9999-12-31 23:59:59.999: no register holds a later year */
constexpr std::int64_t SIM_LAST_MS = SIM_CALENDAR_DAYS * SIM_MS_PER_DAY - 1;

struct sim_datetime {
    std::int64_t year;
    int month;        /* 1-12 */
    int day;          /* 1-31 */
    int hour;
    int minute;
    int second;
    int millisecond;
};

bool sim_is_leap_year(std::int64_t year);
int sim_month_length(std::int64_t year, int month);
bool sim_valid_date(std::int64_t year, int month, int day);

// Days from 0001-01-01 to the date, and back.
std::int64_t sim_days_from_date(std::int64_t year, int month, int day);
void sim_date_from_days(std::int64_t days, std::int64_t* year, int* month, int* day);

std::int64_t sim_ms_from_datetime(const sim_datetime* time);
// Whether the time lies from the calendar's first millisecond to its last.
bool sim_within_calendar(std::int64_t ms);
void sim_datetime_from_ms(std::int64_t ms, sim_datetime* time);

// "YYYY-MM-DD HH:MM:SS.mmm"
std::string sim_time_text(std::int64_t ms);

// Reads "YYYY-MM-DD HH:MM:SS" with an optional fraction of one to three
// digits. Returns false for any other form or a date or time that does not exist.
bool sim_parse_time(const char* text, std::int64_t* ms);

// Floor division and its remainder, for times before an anchor.
std::int64_t sim_floor_div(std::int64_t value, std::int64_t divisor);
std::int64_t sim_floor_mod(std::int64_t value, std::int64_t divisor);
