/*
 * Copies one reading of the RTC to DOS, time first and then date, stopping at the first request
 * refused.
 */
#include "correct/set_system_clock.h"

#include "machine/bcd.h"
#include "machine/clock_requests.h"
#include "machine/regs.h"
#include "timecal/read_rtc_tm.h"

namespace {

constexpr int DOS_HUNDREDTHS = 50;  /* as the step sets it, half-way into its second */

}  // namespace

std::int16_t set_system_clock() {
    time_record now = {};
    std::int16_t outcome = read_rtc_tm(&now);
    if (outcome != CLOCK_OK) return outcome;
    regs.ax = request_ax(SET_DOS_TIME);
    regs.cx = make_word(now.tm_hour, now.tm_min);
    regs.dx = make_word(now.tm_sec, DOS_HUNDREDTHS);
    int21_call();
    if ((regs.flags & CARRY_FLAG) != 0) return CLOCK_REFUSED;
    regs.ax = request_ax(SET_DOS_DATE);
    // The record counts years from 1900 and months from 0, DOS takes both as written: 124 and 0
    // become 2024 and 1.
    regs.cx = static_cast<std::int16_t>(now.tm_year + 1900);
    regs.dx = make_word(now.tm_mon + 1, now.tm_mday);
    int21_call();
    if ((regs.flags & CARRY_FLAG) != 0) return CLOCK_REFUSED;
    return CLOCK_OK;
}
