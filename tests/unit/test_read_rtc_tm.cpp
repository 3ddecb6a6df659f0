// Reading the clock through the scripted machine: the wait for the tick, its
// bound, the date read at once after it, and every refusal.
#include <gtest/gtest.h>

#include "machine/clock_requests.h"
#include "machine/regs.h"
#include "machine/scripted/scripted_machine.h"
#include "timecal/read_rtc_tm.h"

namespace {

constexpr std::uint8_t BIOS = BIOS_TIME_INTERRUPT;

script_row read_time(int cx, int dx, int repeat = 1) {
    return {BIOS, READ_RTC_TIME, static_cast<std::int16_t>(cx), static_cast<std::int16_t>(dx), repeat, false};
}
script_row read_date(int cx, int dx) {
    return {BIOS, READ_RTC_DATE, static_cast<std::int16_t>(cx), static_cast<std::int16_t>(dx), 1, false};
}

class ReadRtcTm : public testing::Test {
protected:
    void SetUp() override { machine_use(scripted_machine()); }
    void run(std::initializer_list<script_row> rows) {
        std::vector<script_row> script(rows);
        scripted_start(script.data(), static_cast<int>(script.size()));
    }
};

TEST_F(ReadRtcTm, TakesTheTimeOfTheTickAndTheDateAfterIt) {
    // 12:34:56 and a fraction: the wait lasts the rest of the second.
    run({read_time(0x1234, 0x5600, 300), read_time(0x1234, 0x5700), read_date(0x1993, 0x1231)});
    time_record now = {};
    ASSERT_EQ(read_rtc_tm(&now), CLOCK_OK);
    EXPECT_FALSE(scripted_unexpected());
    EXPECT_EQ(scripted_request_count(), 302);
    EXPECT_EQ(now.tm_hour, 12);
    EXPECT_EQ(now.tm_min, 34);
    EXPECT_EQ(now.tm_sec, 57);
    EXPECT_EQ(now.tm_year, 93);
    EXPECT_EQ(now.tm_mon, 11);
    EXPECT_EQ(now.tm_mday, 31);
    EXPECT_EQ(now.tm_yday, 364);
    EXPECT_EQ(now.tm_wday, 5);
    EXPECT_EQ(now.tm_hsec, 0);
}

TEST_F(ReadRtcTm, AtLeastTwoReadingsEvenRightAfterATick) {
    // BCD 08:05:09; the daylight-saving flag in DL never reaches the record.
    run({read_time(0x0805, 0x0801), read_time(0x0805, 0x0901), read_date(0x2026, 0x0315)});
    time_record now = {};
    ASSERT_EQ(read_rtc_tm(&now), CLOCK_OK);
    EXPECT_EQ(scripted_request_count(), 3);
    EXPECT_EQ(now.tm_hour, 8);
    EXPECT_EQ(now.tm_min, 5);
    EXPECT_EQ(now.tm_sec, 9);
    EXPECT_EQ(now.tm_isdst, 0);
    EXPECT_EQ(now.tm_year, 126);
}

TEST_F(ReadRtcTm, AcrossMidnightOfACentury) {
    run({read_time(0x2359, 0x5900, 5), read_time(0x0000, 0x0000), read_date(0x2000, 0x0101)});
    time_record now = {};
    ASSERT_EQ(read_rtc_tm(&now), CLOCK_OK);
    EXPECT_EQ(now.tm_hour, 0);
    EXPECT_EQ(now.tm_sec, 0);
    EXPECT_EQ(now.tm_year, 100);
    EXPECT_EQ(now.tm_yday, 0);
    EXPECT_EQ(now.tm_wday, 6);
}

TEST_F(ReadRtcTm, StoppedClockEndsTheWaitAfterTwoSecondsOfMachineTime) {
    // One machine millisecond a request: the first reading, then 2000 more.
    run({read_time(0x1000, 0x0000, 3000)});
    time_record now = {};
    now.tm_year = 77;
    EXPECT_EQ(read_rtc_tm(&now), CLOCK_STOPPED);
    EXPECT_EQ(scripted_request_count(), 2001);
    EXPECT_EQ(now.tm_year, 77);
}

TEST_F(ReadRtcTm, TickOnTheLastReadingWithinTheBound) {
    run({read_time(0x1000, 0x0000, 2000), read_time(0x1000, 0x0100), read_date(0x2026, 0x0315)});
    time_record now = {};
    EXPECT_EQ(read_rtc_tm(&now), CLOCK_OK);
    EXPECT_EQ(now.tm_sec, 1);
}

TEST_F(ReadRtcTm, EveryRefusalIsReported) {
    // The request refused: first reading, a later reading, the date.
    constexpr int refused_at[] = {1, 2, 4, 5};
    for (int countdown : refused_at) {
        run({read_time(0x1000, 0x0000, 3), read_time(0x1000, 0x0100), read_date(0x2026, 0x0315)});
        scripted_fail_at(countdown);
        time_record now = {};
        now.tm_year = 77;
        EXPECT_EQ(read_rtc_tm(&now), CLOCK_REFUSED) << countdown;
        EXPECT_EQ(scripted_request_count(), countdown) << countdown;
        EXPECT_EQ(now.tm_year, 77);
    }
}

}  // namespace
