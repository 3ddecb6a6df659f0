// Stepping both clocks through the scripted machine: the exact requests with
// their register values, the date carried across midnight, month and year
// ends, and every way a step can fail.
#include <gtest/gtest.h>

#include <vector>

#include "correct/step_clock.h"
#include "machine/clock_requests.h"
#include "machine/regs.h"
#include "machine/scripted/scripted_machine.h"
#include "timecal/read_rtc_tm.h"

namespace {

constexpr std::uint8_t BIOS = BIOS_TIME_INTERRUPT;
constexpr std::uint8_t DOS = DOS_INTERRUPT;

// One step: what the clock answers and what must be asked of it. Clock values
// are packed BCD words, DOS values plain (hour * 256 + minute and so on).
struct step_case {
    const char* name;
    std::int16_t seconds;
    int before_cx, before_dx;   /* the second before the tick */
    int tick_cx, tick_dx;       /* the reading at the tick */
    int set_cx, set_dx;         /* 03h */
    bool carry;
    int after_cx, after_dx;     /* the tick after the setting, when the day changes */
    int date_cx, date_dx;       /* 04h answer */
    int rtc_date_cx, rtc_date_dx;  /* 05h */
    int dos_time_cx, dos_time_dx;  /* 2Dh: the tick after the setting, when the day changes */
    int dos_date_cx, dos_date_dx;  /* 2Bh */
};

constexpr int dos_word(int high, int low) { return high * 256 + low; }

constexpr step_case cases[] = {
    {"no day carry", 45, 0x1020, 0x2900, 0x1020, 0x3000, 0x1021, 0x1500, false, 0, 0, 0, 0, 0, 0,
     dos_word(10, 21), dos_word(15, 50), 0, 0},
    {"forward past midnight", 45, 0x2359, 0x2900, 0x2359, 0x3000, 0x0000, 0x1500, true, 0x0000, 0x1600, 0x2026,
     0x0315, 0x2026, 0x0316, dos_word(0, 0), dos_word(16, 50), 2026, dos_word(3, 16)},
    {"back past midnight", -20, 0x0000, 0x0900, 0x0000, 0x1000, 0x2359, 0x5000, true, 0x2359, 0x5100, 0x2026,
     0x0315, 0x2026, 0x0314, dos_word(23, 59), dos_word(51, 50), 2026, dos_word(3, 14)},
    {"+h into February", 3600, 0x2329, 0x5900, 0x2330, 0x0000, 0x0030, 0x0000, true, 0x0030, 0x0100, 0x2026,
     0x0131, 0x2026, 0x0201, dos_word(0, 30), dos_word(1, 50), 2026, dos_word(2, 1)},
    // DOS gets the time the clock reached in the wait for the date, however
    // many seconds that wait took.
    {"+h into February, a slow wait", 3600, 0x2329, 0x5900, 0x2330, 0x0000, 0x0030, 0x0000, true, 0x0030, 0x0300,
     0x2026, 0x0131, 0x2026, 0x0201, dos_word(0, 30), dos_word(3, 50), 2026, dos_word(2, 1)},
    {"+h into May", 3600, 0x2329, 0x5900, 0x2330, 0x0000, 0x0030, 0x0000, true, 0x0030, 0x0100, 0x2026, 0x0430,
     0x2026, 0x0501, dos_word(0, 30), dos_word(1, 50), 2026, dos_word(5, 1)},
    {"+h into 2000", 3600, 0x2329, 0x5900, 0x2330, 0x0000, 0x0030, 0x0000, true, 0x0030, 0x0100, 0x1999, 0x1231,
     0x2000, 0x0101, dos_word(0, 30), dos_word(1, 50), 2000, dos_word(1, 1)},
    {"-h into 1999", -3600, 0x0029, 0x5900, 0x0030, 0x0000, 0x2330, 0x0000, true, 0x2330, 0x0100, 0x2000, 0x0101,
     0x1999, 0x1231, dos_word(23, 30), dos_word(1, 50), 1999, dos_word(12, 31)},
    {"-h to 28 February", -3600, 0x0029, 0x5900, 0x0030, 0x0000, 0x2330, 0x0000, true, 0x2330, 0x0100, 0x2026,
     0x0301, 0x2026, 0x0228, dos_word(23, 30), dos_word(1, 50), 2026, dos_word(2, 28)},
    {"-h to 29 February 2000", -3600, 0x0029, 0x5900, 0x0030, 0x0000, 0x2330, 0x0000, true, 0x2330, 0x0100,
     0x2000, 0x0301, 0x2000, 0x0229, dos_word(23, 30), dos_word(1, 50), 2000, dos_word(2, 29)},
    {"-h to 29 February 2100", -3600, 0x0029, 0x5900, 0x0030, 0x0000, 0x2330, 0x0000, true, 0x2330, 0x0100,
     0x2100, 0x0301, 0x2100, 0x0229, dos_word(23, 30), dos_word(1, 50), 2100, dos_word(2, 29)},
    {"-h to 29 February 1900", -3600, 0x0029, 0x5900, 0x0030, 0x0000, 0x2330, 0x0000, true, 0x2330, 0x0100,
     0x1900, 0x0301, 0x1900, 0x0229, dos_word(23, 30), dos_word(1, 50), 1900, dos_word(2, 29)},
    {"largest step back", -32768, 0x2359, 0x5900, 0x0000, 0x0000, 0x1453, 0x5200, true, 0x1453, 0x5300, 0x2026,
     0x0315, 0x2026, 0x0314, dos_word(14, 53), dos_word(53, 50), 2026, dos_word(3, 14)},
    {"largest step forward", 32767, 0x2359, 0x5800, 0x2359, 0x5900, 0x0906, 0x0600, true, 0x0906, 0x0700, 0x2026,
     0x1231, 0x2027, 0x0101, dos_word(9, 6), dos_word(7, 50), 2027, dos_word(1, 1)},
    // A step back onto 23:59:59: the wait for the date lets the clock pass its
    // own midnight, so the date read is the day after the one 23:59:59 belongs
    // to. The clock's date comes out right, and DOS follows the clock into it.
    {"-h onto 23:59:59", -3600, 0x0059, 0x5800, 0x0059, 0x5900, 0x2359, 0x5900, true, 0x0000, 0x0000, 0x2026,
     0x0316, 0x2026, 0x0315, dos_word(0, 0), dos_word(0, 50), 2026, dos_word(3, 15)},
    {"-1 onto 23:59:59 of 1999", -1, 0x2359, 0x5900, 0x0000, 0x0000, 0x2359, 0x5900, true, 0x0000, 0x0000,
     0x2000, 0x0102, 0x2000, 0x0101, dos_word(0, 0), dos_word(0, 50), 2000, dos_word(1, 1)},
    {"-1 onto 23:59:59 of 29 February 2100", -1, 0x2359, 0x5900, 0x0000, 0x0000, 0x2359, 0x5900, true, 0x0000,
     0x0000, 0x2100, 0x0302, 0x2100, 0x0301, dos_word(0, 0), dos_word(0, 50), 2100, dos_word(3, 1)},
};

script_row row(std::uint8_t interrupt_number, std::uint8_t service, int cx, int dx, int repeat = 1) {
    return {interrupt_number, service, static_cast<std::int16_t>(cx), static_cast<std::int16_t>(dx), repeat, false};
}

recorded_request request(std::uint8_t interrupt_number, std::uint8_t service, int cx, int dx) {
    return {interrupt_number, service, static_cast<std::int16_t>(cx), static_cast<std::int16_t>(dx), false};
}

// Loads the script of a case and gives the requests it must produce.
std::vector<recorded_request> start_case(const step_case& step) {
    std::vector<script_row> script = {
        row(BIOS, READ_RTC_TIME, step.before_cx, step.before_dx, 2), row(BIOS, READ_RTC_TIME, step.tick_cx, step.tick_dx),
        row(BIOS, SET_RTC_TIME, 0, 0)};
    std::vector<recorded_request> expected = {
        request(BIOS, READ_RTC_TIME, step.before_cx, step.before_dx), request(BIOS, READ_RTC_TIME, step.before_cx, step.before_dx),
        request(BIOS, READ_RTC_TIME, step.tick_cx, step.tick_dx), request(BIOS, SET_RTC_TIME, step.set_cx, step.set_dx)};
    if (step.carry) {
        script.push_back(row(BIOS, READ_RTC_TIME, step.set_cx, step.set_dx, 3));
        script.push_back(row(BIOS, READ_RTC_TIME, step.after_cx, step.after_dx));
        script.push_back(row(BIOS, READ_RTC_DATE, step.date_cx, step.date_dx));
        script.push_back(row(BIOS, SET_RTC_DATE, 0, 0));
        for (int repeat = 0; repeat < 3; ++repeat) expected.push_back(request(BIOS, READ_RTC_TIME, step.set_cx, step.set_dx));
        expected.push_back(request(BIOS, READ_RTC_TIME, step.after_cx, step.after_dx));
        expected.push_back(request(BIOS, READ_RTC_DATE, step.date_cx, step.date_dx));
        expected.push_back(request(BIOS, SET_RTC_DATE, step.rtc_date_cx, step.rtc_date_dx));
    }
    script.push_back(row(DOS, SET_DOS_TIME, 0, 0));
    expected.push_back(request(DOS, SET_DOS_TIME, step.dos_time_cx, step.dos_time_dx));
    if (step.carry) {
        script.push_back(row(DOS, SET_DOS_DATE, 0, 0));
        expected.push_back(request(DOS, SET_DOS_DATE, step.dos_date_cx, step.dos_date_dx));
    }
    scripted_start(script.data(), static_cast<int>(script.size()));
    return expected;
}

class StepClock : public testing::Test {
protected:
    void SetUp() override { machine_use(scripted_machine()); }
};

TEST_F(StepClock, RequestsInOrderWithTheirValues) {
    for (const step_case& step : cases) {
        SCOPED_TRACE(step.name);
        std::vector<recorded_request> expected = start_case(step);
        bool rtc_stepped = false;
        ASSERT_EQ(step_clock(step.seconds, &rtc_stepped), CLOCK_OK);
        EXPECT_TRUE(rtc_stepped);
        EXPECT_FALSE(scripted_unexpected());
        ASSERT_EQ(scripted_request_count(), static_cast<int>(expected.size()));
        for (std::size_t index = 0; index < expected.size(); ++index) {
            const recorded_request& seen = scripted_requests()[index];
            SCOPED_TRACE(testing::Message() << "request " << index + 1);
            EXPECT_EQ(seen.interrupt_number, expected[index].interrupt_number);
            EXPECT_EQ(seen.service, expected[index].service);
            EXPECT_EQ(static_cast<std::uint16_t>(seen.cx), static_cast<std::uint16_t>(expected[index].cx));
            EXPECT_EQ(static_cast<std::uint16_t>(seen.dx), static_cast<std::uint16_t>(expected[index].dx));
            EXPECT_FALSE(seen.failed);
        }
    }
}

TEST_F(StepClock, ZeroStepAsksNothing) {
    scripted_start(nullptr, 0);
    bool rtc_stepped = true;
    EXPECT_EQ(step_clock(0, &rtc_stepped), CLOCK_OK);
    EXPECT_FALSE(rtc_stepped);
    EXPECT_EQ(scripted_request_count(), 0);
}

TEST_F(StepClock, EveryRefusalStopsTheStep) {
    // Each request of a step across midnight refused in turn; the clock's time
    // counts as stepped once its setting (request 4) has been answered.
    const step_case& step = cases[1];
    int total = static_cast<int>(start_case(step).size());
    for (int refused = 1; refused <= total; ++refused) {
        SCOPED_TRACE(testing::Message() << "refused request " << refused);
        start_case(step);
        scripted_fail_at(refused);
        bool rtc_stepped = false;
        EXPECT_EQ(step_clock(step.seconds, &rtc_stepped), CLOCK_REFUSED);
        EXPECT_EQ(scripted_request_count(), refused);
        EXPECT_EQ(rtc_stepped, refused > 4);
    }
}

TEST_F(StepClock, StoppedClockBeforeAndAfterTheSetting) {
    script_row stopped_first[] = {row(BIOS, READ_RTC_TIME, 0x1020, 0x3000, 3000)};
    scripted_start(stopped_first, 1);
    bool rtc_stepped = true;
    EXPECT_EQ(step_clock(3600, &rtc_stepped), CLOCK_STOPPED);
    EXPECT_FALSE(rtc_stepped);
    EXPECT_EQ(scripted_request_count(), 2001);

    // The time is set, then the clock stops before the date can be read.
    script_row stopped_after[] = {row(BIOS, READ_RTC_TIME, 0x2329, 0x5900), row(BIOS, READ_RTC_TIME, 0x2330, 0x0000),
                                  row(BIOS, SET_RTC_TIME, 0, 0), row(BIOS, READ_RTC_TIME, 0x0030, 0x0000, 3000)};
    scripted_start(stopped_after, 4);
    EXPECT_EQ(step_clock(3600, &rtc_stepped), CLOCK_STOPPED);
    EXPECT_TRUE(rtc_stepped);
    EXPECT_EQ(scripted_request_count(), 3 + 2001);
}

}  // namespace
