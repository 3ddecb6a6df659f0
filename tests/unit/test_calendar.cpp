// The calendar of the real-time clock: tables, leap rule, day numbers, weekdays,
// and dates moved by days.
#include <gtest/gtest.h>

#include "timecal/calendar.h"
#include "timecal/move_date.h"

namespace {

struct worked_date {
    std::int16_t year, month, day;
    std::int16_t tm_year, tm_yday;
    std::int32_t day_number;
    std::int16_t weekday;
};

TEST(Calendar, WorkedDates) {
    constexpr worked_date rows[] = {
        {1900, 1, 1, 0, 0, 0, 1},          // Monday
        {1901, 1, 1, 1, 0, 365, 2},        // Tuesday
        {1993, 1, 1, 93, 0, 33968, 5},     // Friday
        {1993, 7, 4, 93, 184, 34152, 0},   // Sunday
        {1993, 12, 31, 93, 364, 34332, 5}, // Friday
        {2000, 1, 1, 100, 0, 36524, 6},    // Saturday
        {1996, 2, 29, 96, 59, 35122, 4},   // Thursday
        {2000, 12, 31, 100, 365, 36889, 0},
        // 1900 counts as a leap year: 1 March is day 60, and 31 December 1900
        // shares its day number with 1 January 1901.
        {1900, 3, 1, 0, 60, 60, 5},
        {1900, 12, 31, 0, 365, 365, 2},
        // Before 1900 the formulas run on with truncating division.
        {1899, 1, 1, -1, 0, -365, -0},
    };
    for (const worked_date& row : rows) {
        time_record record = {};
        make_tm(row.year, row.month, row.day, 12, 0, 0, &record);
        SCOPED_TRACE(testing::Message() << row.year << "-" << row.month << "-" << row.day);
        EXPECT_EQ(record.tm_year, row.tm_year);
        EXPECT_EQ(record.tm_mon, row.month - 1);
        EXPECT_EQ(record.tm_mday, row.day);
        EXPECT_EQ(record.tm_yday, row.tm_yday);
        EXPECT_EQ(day_number(&record), row.day_number);
        EXPECT_EQ(record.tm_wday, row.weekday);
    }
}

TEST(Calendar, LeapRuleHasNoCenturyException) {
    constexpr int leap[] = {1900, 1996, 2000, 2024, 2100};
    constexpr int common[] = {1901, 1993, 1999, 2026, 2101};
    for (int year : leap) EXPECT_TRUE(is_leap_year(year)) << year;
    for (int year : common) EXPECT_FALSE(is_leap_year(year)) << year;
    EXPECT_EQ(month_length(2100, 1), 29);
    EXPECT_EQ(month_length(2001, 1), 28);
    EXPECT_EQ(month_length(2001, 3), 30);
}

TEST(Calendar, TablesAgreeWithEachOther) {
    for (int row = 0; row < 2; ++row) {
        int sum = 0;
        for (int month = 0; month < 12; ++month) {
            EXPECT_EQ(days_before_month[row][month], sum);
            sum += days_in_month[row][month];
        }
        EXPECT_EQ(sum, row == 0 ? 365 : 366);
    }
}

TEST(Calendar, MakeTmStoresWhatItIsGiven) {
    time_record record = {};
    // Days beyond the month's length are not rejected.
    make_tm(1993, 2, 29, 25, 61, 62, &record);
    EXPECT_EQ(record.tm_yday, 59);
    EXPECT_EQ(record.tm_mon, 1);
    EXPECT_EQ(record.tm_mday, 29);
    EXPECT_EQ(record.tm_hour, 25);
    EXPECT_EQ(record.tm_min, 61);
    EXPECT_EQ(record.tm_sec, 62);
    EXPECT_EQ(record.tm_isdst, 0);
    EXPECT_EQ(record.tm_hsec, 0);
    EXPECT_EQ(day_of_year(1993, 4, 31), day_of_year(1993, 5, 1));
    // The time of day enters neither the day of the year nor the weekday.
    time_record midnight = {};
    make_tm(1993, 2, 29, 0, 0, 0, &midnight);
    EXPECT_EQ(midnight.tm_wday, record.tm_wday);
}

TEST(Calendar, MonthOutsideTheTableReadsNoTable) {
    EXPECT_EQ(day_of_year(1993, 0, 1), 0);
    EXPECT_EQ(day_of_year(1993, 13, 5), 4);
    EXPECT_EQ(day_of_year(1993, -200, 1), 0);
    EXPECT_EQ(month_length(1993, 12), 0);
    EXPECT_EQ(month_length(1993, -1), 0);
}

TEST(MoveDate, WholeYearsAndBackAgree) {
    // The clock's calendar counts 2100 a leap year: 36525 days make a century.
    time_record date = {};
    date.tm_year = 2000 - 1900;
    date.tm_mon = 1;
    date.tm_mday = 29;
    move_date(&date, 36525);
    EXPECT_EQ(date.tm_year, 2100 - 1900);
    EXPECT_EQ(date.tm_mon, 1);
    EXPECT_EQ(date.tm_mday, 29);
    move_date(&date, -36525);
    EXPECT_EQ(date.tm_year, 2000 - 1900);
    EXPECT_EQ(date.tm_mon, 1);
    EXPECT_EQ(date.tm_mday, 29);
}

}  // namespace
