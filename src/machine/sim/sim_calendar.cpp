/*
 * Converts between milliseconds, calendar fields and text on a calendar where every fourth year is
 * a leap year, without exceptions for centuries. Millisecond 0 is the start of 1 January of year
 * 1. Both directions go through a day count: sim_ms_from_datetime relies on sim_days_from_date,
 * and sim_datetime_from_ms on its inverse, sim_date_from_days. Of the conversions, only
 * sim_parse_time checks the ranges of its fields; sim_ms_from_datetime takes them as given.
 */
#include "machine/sim/sim_calendar.h"

#include <cstdio>

namespace {

constexpr int month_days[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
constexpr std::int64_t DAYS_PER_CYCLE = 4 * 365 + 1;  /* four years, one of them leap */

// Moves the cursor and sets *value only when all the digits are there. A text that ends early
// stops at its NUL, which is no digit, so nothing beyond it is read.
bool read_digits(const char** cursor, int count, int* value) {
    int result = 0;
    for (int index = 0; index < count; ++index) {
        char digit = (*cursor)[index];
        if (digit < '0' || digit > '9') return false;
        result = result * 10 + (digit - '0');
    }
    *cursor += count;
    *value = result;
    return true;
}

bool read_char(const char** cursor, char expected) {
    if (**cursor != expected) return false;
    ++*cursor;
    return true;
}

}  // namespace

std::int64_t sim_floor_div(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return quotient;
}

std::int64_t sim_floor_mod(std::int64_t value, std::int64_t divisor) {
    return value - sim_floor_div(value, divisor) * divisor;
}

// 1900 is a leap year here, unlike in the Gregorian calendar.
bool sim_is_leap_year(std::int64_t year) { return sim_floor_mod(year, 4) == 0; }

int sim_month_length(std::int64_t year, int month) {
    // Guards the table index; the length 0 also leaves no valid day in such a month.
    if (month < 1 || month > 12) return 0;
    return month_days[sim_is_leap_year(year) ? 1 : 0][month - 1];
}

bool sim_valid_date(std::int64_t year, int month, int day) {
    return year >= SIM_FIRST_YEAR && year <= SIM_LAST_YEAR && month >= 1 && month <= 12 && day >= 1 &&
           day <= sim_month_length(year, month);
}

std::int64_t sim_days_from_date(std::int64_t year, int month, int day) {
    // One leap day is added per four completed years: year 5 starts at 365 * 4 + 1 = 1461, exactly
    // one cycle.
    std::int64_t days = 365 * (year - 1) + sim_floor_div(year - 1, 4);
    for (int before = 1; before < month; ++before) days += sim_month_length(year, before);
    return days + day - 1;
}

void sim_date_from_days(std::int64_t days, std::int64_t* year, int* month, int* day) {
    std::int64_t cycle = sim_floor_div(days, DAYS_PER_CYCLE);
    std::int64_t rest = days - cycle * DAYS_PER_CYCLE;
    // The fourth year of each cycle is the leap year and may hold day 365.
    std::int64_t year_in_cycle = rest / 365 > 3 ? 3 : rest / 365;
    // The last day of a cycle shows why the year is capped: day 1460 would give year 4, but the
    // cap makes it 3 with day_of_year 365, 31 December of the leap year.
    std::int64_t day_of_year = rest - 365 * year_in_cycle;
    *year = 1 + 4 * cycle + year_in_cycle;
    int walked = 1;
    // day_of_year is below the year's length, so the walk ends by month 12. Past that, a month
    // length of 0 would keep it going forever.
    while (day_of_year >= sim_month_length(*year, walked)) {
        day_of_year -= sim_month_length(*year, walked);
        ++walked;
    }
    *month = walked;
    *day = static_cast<int>(day_of_year) + 1;
}

std::int64_t sim_ms_from_datetime(const sim_datetime* time) {
    std::int64_t days = sim_days_from_date(time->year, time->month, time->day);
    return days * SIM_MS_PER_DAY + ((time->hour * 60 + time->minute) * 60 + time->second) * 1000LL +
           time->millisecond;
}

bool sim_within_calendar(std::int64_t ms) { return ms >= 0 && ms <= SIM_LAST_MS; }

void sim_datetime_from_ms(std::int64_t ms, sim_datetime* time) {
    // Rounding down keeps of_day within 0 to 86399999 even for a negative ms: -1 becomes
    // 23:59:59.999 of the day before.
    std::int64_t days = sim_floor_div(ms, SIM_MS_PER_DAY);
    std::int64_t of_day = ms - days * SIM_MS_PER_DAY;
    sim_date_from_days(days, &time->year, &time->month, &time->day);
    time->millisecond = static_cast<int>(of_day % 1000);
    time->second = static_cast<int>(of_day / 1000 % 60);
    time->minute = static_cast<int>(of_day / 60000 % 60);
    time->hour = static_cast<int>(of_day / 3600000);
}

std::string sim_time_text(std::int64_t ms) {
    sim_datetime time = {};
    sim_datetime_from_ms(ms, &time);
    char text[64];
    static_cast<void>(std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d.%03d",
                                    static_cast<long long>(time.year), time.month, time.day, time.hour, time.minute,
                                    time.second, time.millisecond));
    return text;
}

bool sim_parse_time(const char* text, std::int64_t* ms) {
    const char* cursor = text;
    // Read into an int because read_digits writes one, while the year field is 64 bits wide.
    int year = 0;
    sim_datetime time = {};
    // The || chain stops at the first mismatch, and each step relies on the cursor left by the one
    // before it.
    if (!read_digits(&cursor, 4, &year) || !read_char(&cursor, '-') || !read_digits(&cursor, 2, &time.month) ||
        !read_char(&cursor, '-') || !read_digits(&cursor, 2, &time.day) || !read_char(&cursor, ' ') ||
        !read_digits(&cursor, 2, &time.hour) || !read_char(&cursor, ':') ||
        !read_digits(&cursor, 2, &time.minute) || !read_char(&cursor, ':') ||
        !read_digits(&cursor, 2, &time.second)) {
        return false;
    }
    if (*cursor == '.') {
        ++cursor;
        // Digits are weighted by place, so short fractions come out right: ".5" gives 500 ms and
        // ".05" gives 50 ms.
        int scale = 100;
        int digits = 0;
        while (*cursor >= '0' && *cursor <= '9' && digits < 3) {
            time.millisecond += (*cursor - '0') * scale;
            scale /= 10;
            ++digits;
            ++cursor;
        }
        if (digits == 0) return false;
    }
    // Refuses trailing text, including a fourth decimal, at which the loop above stops.
    if (*cursor != '\0') return false;
    time.year = year;
    // Upper bounds are enough for the time of day, since read_digits accepts no sign.
    if (!sim_valid_date(time.year, time.month, time.day) || time.hour > 23 || time.minute > 59 ||
        time.second > 59) {
        return false;
    }
    *ms = sim_ms_from_datetime(&time);
    return true;
}
