#include <gtest/gtest.h>

#include "timecal/calendar.h"
#include "timecal/elapsed_seconds.h"

namespace {

struct moment {
    std::int16_t year, month, day, hour, minute, second;
};

struct elapsed_row {
    moment earlier;
    moment later;
    double seconds;
};

time_record record_of(const moment& when) {
    time_record record = {};
    make_tm(when.year, when.month, when.day, when.hour, when.minute, when.second, &record);
    return record;
}

TEST(ElapsedSeconds, Table) {
    constexpr elapsed_row rows[] = {
        {{1993, 5, 17, 8, 0, 0}, {1993, 5, 17, 8, 0, 0}, 0},
        {{1993, 5, 17, 8, 0, 0}, {1993, 5, 17, 9, 30, 15}, 5415},
        {{1993, 5, 17, 23, 59, 59}, {1993, 5, 18, 0, 0, 1}, 2},
        {{1993, 12, 31, 23, 59, 59}, {1994, 1, 1, 0, 0, 1}, 2},
        {{1996, 2, 28, 12, 0, 0}, {1996, 3, 1, 12, 0, 0}, 172800},
        {{1999, 12, 31, 23, 59, 59}, {2000, 1, 1, 0, 0, 1}, 2},
        {{1993, 1, 1, 0, 0, 0}, {1994, 1, 1, 0, 0, 0}, 31536000},
        {{1996, 1, 1, 0, 0, 0}, {1997, 1, 1, 0, 0, 0}, 31622400},
        {{1993, 5, 17, 10, 0, 0}, {1993, 5, 17, 9, 59, 30}, -30},
        {{1993, 5, 17, 1, 0, 0}, {1993, 5, 17, 0, 30, 0}, -1800},
        // A later date before the earlier one: the plain signed seconds, no correction.
        {{1993, 5, 18, 0, 0, 1}, {1993, 5, 17, 23, 59, 59}, -2},
        {{1994, 1, 1, 0, 0, 0}, {1993, 1, 1, 0, 0, 0}, -31536000},
        // Fields outside their ranges enter the sum as they stand.
        {{1993, 5, 17, 0, 0, 0}, {1993, 5, 17, 25, 0, 0}, 90000},
        // Across the whole range the clock can hold, still exact.
        {{1900, 1, 1, 0, 0, 0}, {2099, 12, 31, 23, 59, 59}, 73048.0 * 86400 + 86399},
    };
    for (const elapsed_row& row : rows) {
        time_record earlier = record_of(row.earlier);
        time_record later = record_of(row.later);
        EXPECT_EQ(elapsed_seconds(&earlier, &later), row.seconds)
            << row.earlier.year << "-" << row.earlier.month << "-" << row.earlier.day << " to " << row.later.year
            << "-" << row.later.month << "-" << row.later.day;
    }
}

TEST(ElapsedSeconds, WholeHundredthsOnly) {
    time_record earlier = record_of({1993, 5, 17, 8, 0, 0});
    time_record later = earlier;
    later.tm_hsec = 99;
    EXPECT_EQ(elapsed_seconds(&earlier, &later), 0);
    later.tm_hsec = 250;
    EXPECT_EQ(elapsed_seconds(&earlier, &later), 2);
    // tm_mon, tm_mday and tm_wday are not read: the date is tm_year and tm_yday.
    later = earlier;
    later.tm_mon = 0;
    later.tm_mday = 1;
    later.tm_wday = 3;
    EXPECT_EQ(elapsed_seconds(&earlier, &later), 0);
}

}  // namespace
