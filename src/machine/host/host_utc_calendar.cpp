/*
 * Converts between seconds since 1970 and broken-down UTC fields by integer arithmetic alone. Both
 * directions pass through a day count, for which days_from_date and date_from_days are each
 * other's inverse, working in 400-year eras that begin on 1 March. host_utc_seconds adds up fields
 * of any range into a total, then lets host_utc_broken_down produce the normalised fields and
 * judge whether the year fits.
 */
#include "machine/host/host_utc_calendar.h"

#include <climits>
#include <cstdint>

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;
constexpr std::int64_t DAYS_PER_ERA = 146097;  /* 400 Gregorian years */
constexpr std::int64_t YEARS_PER_ERA = 400;
/* days from 0000-03-01, where an era begins, to 1970-01-01 */
constexpr std::int64_t EPOCH_DAY = 719468;
constexpr int THURSDAY = 4;  /* 1970-01-01 */
constexpr int TM_BASE_YEAR = 1900;

// Rounds down where C++ division rounds towards zero, so that times before 1970 fall in the right
// day: second -1 gives day -1, not day 0.
std::int64_t floor_divide(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Days since 1970 of a date, month 1 to 12. Years are counted from March, so
// that the leap day ends a year.
std::int64_t days_from_date(std::int64_t year, std::int64_t month, std::int64_t day) {
    std::int64_t march_year = month <= 2 ? year - 1 : year;
    std::int64_t era = floor_divide(march_year, YEARS_PER_ERA);
    std::int64_t year_of_era = march_year - era * YEARS_PER_ERA;
    // (153 * m + 2) / 5 is the number of days before month m counted from March = 0: April gives
    // 155 / 5 = 31, January (m = 10) gives 1532 / 5 = 306.
    std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * DAYS_PER_ERA + day_of_era - EPOCH_DAY;
}

struct date_parts {
    std::int64_t year;
    int month;  /* 1 to 12 */
    int day;
};

date_parts date_from_days(std::int64_t days) {
    std::int64_t shifted = days + EPOCH_DAY;
    std::int64_t era = floor_divide(shifted, DAYS_PER_ERA);
    std::int64_t day_of_era = shifted - era * DAYS_PER_ERA;
    // The corrections remove leap days before the division by 365. Day 1460, the 29 February that
    // ends the era's fourth year, gives (1460 - 1) / 365 = 3; without them it would start year 4.
    std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / (DAYS_PER_ERA - 1)) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
    date_parts date = {};
    date.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    date.month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    date.year = year_of_era + era * YEARS_PER_ERA + (date.month <= 2 ? 1 : 0);
    return date;
}

}  // namespace

bool host_utc_broken_down(time_t seconds, tm* broken) {
    std::int64_t days = floor_divide(seconds, SECONDS_PER_DAY);
    std::int64_t of_day = seconds - days * SECONDS_PER_DAY;
    date_parts date = date_from_days(days);
    std::int64_t tm_year = date.year - TM_BASE_YEAR;
    // Checked before anything is written, so a refusal leaves *broken untouched.
    if (tm_year < INT_MIN || tm_year > INT_MAX) return false;
    *broken = tm{};
    broken->tm_year = static_cast<int>(tm_year);
    broken->tm_mon = date.month - 1;
    broken->tm_mday = date.day;
    broken->tm_hour = static_cast<int>(of_day / 3600);
    broken->tm_min = static_cast<int>(of_day / 60 % 60);
    broken->tm_sec = static_cast<int>(of_day % 60);
    // The floor keeps the result in 0 to 6 before 1970 too: day -5 gives -1, which becomes 6, a
    // Saturday.
    std::int64_t week_day = days + THURSDAY;
    broken->tm_wday = static_cast<int>(week_day - floor_divide(week_day, 7) * 7);
    broken->tm_yday = static_cast<int>(days - days_from_date(date.year, 1, 1));
    return true;
}

bool host_utc_seconds(tm* broken, time_t* seconds) {
    // Months outside 0 to 11 carry into the year: tm_mon 12 is January of the next year, -1
    // December of the one before.
    std::int64_t year = std::int64_t{broken->tm_year} + TM_BASE_YEAR + floor_divide(broken->tm_mon, 12);
    std::int64_t month = broken->tm_mon - floor_divide(broken->tm_mon, 12) * 12 + 1;
    // The day is added to the first of the month, so a tm_mday of 0 or 30 February runs on into
    // the neighbouring month.
    std::int64_t days = days_from_date(year, month, 1) + broken->tm_mday - 1;
    std::int64_t total = days * SECONDS_PER_DAY + std::int64_t{broken->tm_hour} * 3600 +
                         std::int64_t{broken->tm_min} * 60 + broken->tm_sec;
    tm normalised = {};
    if (!host_utc_broken_down(static_cast<time_t>(total), &normalised)) return false;
    *broken = normalised;
    *seconds = static_cast<time_t>(total);
    return true;
}
