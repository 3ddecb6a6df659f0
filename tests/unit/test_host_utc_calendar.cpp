// The host backend's own UTC calendar against the C library's timegm and
// gmtime_r, which it stands in for.
#include <cstdint>
#include <ctime>

#include <gtest/gtest.h>

#include "machine/host/host_utc_calendar.h"

namespace {

// Gives the same input to the host calendar and to the C library and compares the results field by
// field, so the library supplies the expected values. Dates are built here from a plain year and
// month without being put right, which lets a month 13 or a second -1 reach both sides as it
// stands. One test goes from fields to seconds, one from seconds to fields, and the last checks
// the refusal of years that an int cannot hold.
tm fields(int year, int month, int day, int hour, int minute, int second) {
    tm broken = {};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    return broken;
}

// The weekday and the day of the year are compared too, though the inputs leave them zero: both
// sides have to work them out.
void expect_same_fields(const tm& expected, const tm& got) {
    EXPECT_EQ(expected.tm_year, got.tm_year);
    EXPECT_EQ(expected.tm_mon, got.tm_mon);
    EXPECT_EQ(expected.tm_mday, got.tm_mday);
    EXPECT_EQ(expected.tm_hour, got.tm_hour);
    EXPECT_EQ(expected.tm_min, got.tm_min);
    EXPECT_EQ(expected.tm_sec, got.tm_sec);
    EXPECT_EQ(expected.tm_wday, got.tm_wday);
    EXPECT_EQ(expected.tm_yday, got.tm_yday);
}

// Leap days and century years, the epoch and the days either side of it, the
// year 2038 and an RTC's last century; and fields out of their ranges as a
// step or a BCD register gives them, which both put right alike.
TEST(HostUtcCalendar, SecondsAndFieldsAsTimegmGivesThem) {
    // Some of the corrections: 30 February 2026 becomes 2 March, month 13 of 2027 becomes January
    // 2028, and 0 March 2026 at second -1 becomes 27 February 23:59:59. Month -25 of 2026 is
    // November 2023, and hour -3 with minute 61 on its 15th is 22:01 on the 14th.
    const tm cases[] = {
        fields(1970, 1, 1, 0, 0, 0),     fields(1969, 12, 31, 23, 59, 59), fields(1900, 3, 1, 0, 0, 0),
        fields(2000, 2, 29, 12, 0, 0),   fields(2000, 3, 1, 0, 0, 0),      fields(2024, 12, 31, 23, 59, 59),
        fields(2026, 1, 31, 23, 30, 0),  fields(2028, 2, 29, 0, 20, 0),    fields(2038, 1, 19, 3, 14, 8),
        fields(2099, 12, 31, 23, 59, 59), fields(2100, 2, 28, 6, 0, 0),    fields(2199, 12, 31, 23, 59, 59),
        fields(1600, 2, 29, 1, 2, 3),    fields(2026, 2, 30, 0, 0, 0),     fields(2027, 13, 1, 0, 0, 0),
        fields(2026, 0, 1, 0, 0, 0),     fields(2026, 1, 1, 24, 0, 0),     fields(2026, 3, 0, 0, 0, -1),
        fields(2026, 1, 1, 0, 0, 3600 * 25), fields(2026, -25, 15, -3, 61, 0), fields(2093, 99, 99, 0, 0, 0),
    };
    for (const tm& given : cases) {
        // timegm corrects its argument in place, so each side works on its own copy.
        tm expected = given;
        time_t expected_seconds = timegm(&expected);
        tm got = given;
        time_t seconds = 0;
        ASSERT_TRUE(host_utc_seconds(&got, &seconds));
        // The message shows raw tm values: February 2026 appears as year 126, month 1.
        EXPECT_EQ(expected_seconds, seconds) << "year " << given.tm_year << " month " << given.tm_mon << " day "
                                             << given.tm_mday;
        expect_same_fields(expected, got);
    }
}

TEST(HostUtcCalendar, FieldsAsGmtimeGivesThem) {
    // Among these are both ends of 29 February 2000, the two sides of the 32-bit limit, and the
    // first second of year 1.
    const std::int64_t samples[] = {0,           -1,          86399,       86400,          951782400,
                                    951868799,   2147483647,  2147483648,  -2208988800LL,  7258118399LL,
                                    -62135596800LL, 253402300799LL, 1775145695};
    for (std::int64_t sample : samples) {
        auto seconds = static_cast<time_t>(sample);
        tm expected = {};
        ASSERT_NE(gmtime_r(&seconds, &expected), nullptr);
        tm got = {};
        ASSERT_TRUE(host_utc_broken_down(seconds, &got));
        expect_same_fields(expected, got);
    }
    // every day of four centuries, at a second before midnight
    for (std::int64_t day = -146097; day < 146097; day += 1) {
        // Day -1 gives second -1, so a division that rounds toward zero would land on the wrong
        // day.
        auto seconds = static_cast<time_t>(day * 86400 + 86399);
        tm expected = {};
        ASSERT_NE(gmtime_r(&seconds, &expected), nullptr);
        tm got = {};
        ASSERT_TRUE(host_utc_broken_down(seconds, &got));
        // ASSERT stops at the first wrong day, where EXPECT could report many thousands.
        ASSERT_EQ(expected.tm_year, got.tm_year) << day;
        ASSERT_EQ(expected.tm_yday, got.tm_yday) << day;
        ASSERT_EQ(expected.tm_mon, got.tm_mon) << day;
        ASSERT_EQ(expected.tm_mday, got.tm_mday) << day;
        ASSERT_EQ(expected.tm_wday, got.tm_wday) << day;
    }
}

TEST(HostUtcCalendar, YearBeyondATmIsRefused) {
    tm beyond = fields(2026, 1, 1, 0, 0, 0);
    beyond.tm_year = 2147483647;
    // 24 months carry two years into a tm_year already at the largest int; the refusal must leave
    // that year as it was.
    beyond.tm_mon = 24;
    tm kept = beyond;
    time_t seconds = 0;
    EXPECT_FALSE(host_utc_seconds(&beyond, &seconds));
    EXPECT_EQ(kept.tm_year, beyond.tm_year);
    tm broken = {};
    // 2^60 seconds are some 36 billion years, far past an int's range.
    EXPECT_FALSE(host_utc_broken_down(static_cast<time_t>(INT64_C(1) << 60), &broken));
}

}  // namespace
