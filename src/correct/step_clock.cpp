#include "correct/step_clock.h"

#include <cstdint>

#include "machine/bcd.h"
#include "machine/clock_requests.h"
#include "machine/regs.h"
#include "timecal/move_date.h"
#include "timecal/read_rtc_tm.h"
#include "timecal/time_record.h"
#include "timecal/wait_for_tick.h"

namespace {

constexpr int DOS_HUNDREDTHS = 50;  /* the step lands half-way into its second */

bool refused() { return (regs.flags & CARRY_FLAG) != 0; }

}  // namespace

std::int16_t step_clock(std::int16_t seconds, bool* rtc_stepped, step_start* start) {
    *rtc_stepped = false;
    if (seconds == 0) return CLOCK_OK;
    std::int16_t read_hour = 0;
    std::int16_t read_minute = 0;
    std::int16_t read_second = 0;
    std::int16_t outcome = wait_for_tick(&read_hour, &read_minute, &read_second);
    if (outcome != CLOCK_OK) return outcome;

    // 32-bit sums carry every 16-bit step.
    std::int32_t second = read_second;
    std::int32_t minute = read_minute;
    std::int32_t hour = read_hour;
    second += seconds;
    minute += second / 60;
    second %= 60;
    hour += minute / 60;
    minute %= 60;
    while (second < 0) {
        second += 60;
        minute -= 1;
    }
    while (minute < 0) {
        minute += 60;
        hour -= 1;
    }
    std::int16_t day_carry = 0;
    while (hour < 0 || hour > 23) {
        if (hour < 0) {
            hour += 24;
            --day_carry;
        } else {
            hour -= 24;
            ++day_carry;
        }
    }

    *start = {read_hour, read_minute, read_second, static_cast<std::int16_t>(-day_carry)};

    regs.ax = request_ax(SET_RTC_TIME);
    regs.cx = make_word(to_bcd(hour), to_bcd(minute));
    regs.dx = make_word(to_bcd(second), 0);
    int1a_call();
    if (refused()) return CLOCK_REFUSED;
    *rtc_stepped = true;

    time_record date = {};
    if (day_carry != 0) {
        outcome = read_rtc_tm(&date);
        if (outcome != CLOCK_OK) return outcome;
        // The date read belongs to the time read with it, which is where the
        // clock stands after the wait for the tick: past its own midnight too,
        // when the step went back onto 23:59:59.
        move_date(&date, day_carry);
        // The clock passed its own midnight after the setting: its date now is
        // a day on from the date of the time it was set to.
        if (date.tm_hour < hour) --start->days_back;

        regs.ax = request_ax(SET_RTC_DATE);
        regs.cx = make_word(to_bcd((date.tm_year + 1900) / 100), to_bcd(date.tm_year % 100));
        regs.dx = make_word(to_bcd(date.tm_mon + 1), to_bcd(date.tm_mday));
        int1a_call();
        if (refused()) return CLOCK_REFUSED;

        // The wait moved the clock on by a tick: DOS gets the time and date the
        // clock holds now, not the time worked out before the wait.
        hour = date.tm_hour;
        minute = date.tm_min;
        second = date.tm_sec;
    }

    regs.ax = request_ax(SET_DOS_TIME);
    regs.cx = make_word(hour, minute);
    regs.dx = make_word(second, DOS_HUNDREDTHS);
    int21_call();
    if (refused()) return CLOCK_REFUSED;

    if (day_carry != 0) {
        regs.ax = request_ax(SET_DOS_DATE);
        regs.cx = static_cast<std::int16_t>(date.tm_year + 1900);
        regs.dx = make_word(date.tm_mon + 1, date.tm_mday);
        int21_call();
        if (refused()) return CLOCK_REFUSED;
    }
    return CLOCK_OK;
}
