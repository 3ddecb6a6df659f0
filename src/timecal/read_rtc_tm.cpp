/*
 * Requests go to the clock through the shared regs, with the carry flag marking a refusal. Both
 * ways of reading the time end in read_rtc_date, which alone fills the record, so a failed reading
 * leaves it unchanged.
 */
#include "timecal/read_rtc_tm.h"

#include "machine/bcd.h"
#include "machine/clock_requests.h"
#include "machine/regs.h"
#include "timecal/calendar.h"
#include "timecal/wait_for_tick.h"

namespace {


bool refused() { return (regs.flags & CARRY_FLAG) != 0; }

}  // namespace

std::int16_t read_rtc_date(std::int16_t hour, std::int16_t minute, std::int16_t second, time_record* now) {
    regs.ax = request_ax(READ_RTC_DATE);
    int1a_call();
    if (refused()) return CLOCK_REFUSED;
    // Century and year arrive as separate BCD bytes: CX = 2024h gives 20 and 24, hence 2024.
    std::int16_t century = from_bcd(high_byte(regs.cx));
    std::int16_t year_of_century = from_bcd(low_byte(regs.cx));
    std::int16_t month = from_bcd(high_byte(regs.dx));
    std::int16_t day = from_bcd(low_byte(regs.dx));
    std::int16_t year = static_cast<std::int16_t>(century * 100 + year_of_century);
    make_tm(year, month, day, hour, minute, second, now);
    return CLOCK_OK;
}

std::int16_t read_rtc_tm(time_record* now) {
    std::int16_t hour = 0;
    std::int16_t minute = 0;
    std::int16_t second = 0;
    std::int16_t outcome = wait_for_tick(&hour, &minute, &second);
    if (outcome != CLOCK_OK) return outcome;
    // The date is read at once after the tick, so it belongs to the time read.
    return read_rtc_date(hour, minute, second, now);
}

std::int16_t read_rtc_at_once(time_record* now) {
    regs.ax = request_ax(READ_RTC_TIME);
    int1a_call();
    if (refused()) return CLOCK_REFUSED;
    // The time is decoded into arguments before the call, because read_rtc_date reuses regs for
    // its own request.
    return read_rtc_date(from_bcd(high_byte(regs.cx)), from_bcd(low_byte(regs.cx)), from_bcd(high_byte(regs.dx)), now);
}
