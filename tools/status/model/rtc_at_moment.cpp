/*
 * Polls the RTC until its seconds change, then subtracts the monotonic time since the moment asked
 * for, giving milliseconds from whole-second readings.
 */
#include "model/rtc_at_moment.h"

#include "machine/bcd.h"
#include "machine/clock_requests.h"
#include "machine/machine_ops.h"
#include "machine/regs.h"
#include "timecal/read_rtc_tm.h"

namespace {


std::int32_t seconds_of_day(std::int16_t cx, std::int16_t dx) {
    return (from_bcd(high_byte(cx)) * 60 + from_bcd(low_byte(cx))) * 60 + from_bcd(high_byte(dx));
}

}  // namespace

std::int16_t rtc_at_moment(std::int64_t moment_ms, std::int32_t* rtc_ms) {
    std::int32_t first_seconds = -1;
    std::int64_t first_answer_ms = 0;
    for (;;) {
        regs.ax = request_ax(READ_RTC_TIME);
        int1a_call();
        std::int64_t answer_ms = machine_monotonic_ms();
        if ((regs.flags & CARRY_FLAG) != 0) return CLOCK_REFUSED;
        std::int32_t seconds = seconds_of_day(regs.cx, regs.dx);
        if (first_seconds == -1) {
            first_seconds = seconds;
            first_answer_ms = answer_ms;
        } else if (seconds != first_seconds) {
            // An edge to 10 s answered 2500 ms after the moment gives 7500.
            std::int64_t at_moment = std::int64_t{seconds} * 1000 - (answer_ms - moment_ms);
            // The moment may fall before midnight and the edge after it: -300 wraps to 86399700.
            std::int64_t of_day = ((at_moment % MS_PER_DAY) + MS_PER_DAY) % MS_PER_DAY;
            *rtc_ms = static_cast<std::int32_t>(of_day);
            return CLOCK_OK;
        } else if (answer_ms - first_answer_ms >= TICK_WAIT_LIMIT_MS) {
            // Machine time bounds the wait, since an RTC that never ticks would loop forever.
            return CLOCK_STOPPED;
        }
    }
}
