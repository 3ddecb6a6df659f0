/*
 * Polls the clock without pause and compares seconds for inequality, so 59 turning to 0 counts as
 * a tick. The outputs are written only after the loop, which keeps them untouched on failure.
 */
#include "timecal/wait_for_tick.h"

#include "machine/bcd.h"
#include "machine/clock_requests.h"
#include "machine/machine_ops.h"
#include "machine/regs.h"
#include "timecal/read_rtc_tm.h"

namespace {


}  // namespace

std::int16_t wait_for_tick(std::int16_t* hour, std::int16_t* minute, std::int16_t* second) {
    std::int16_t first_seconds = -1;
    std::int16_t current_seconds = -1;
    std::int64_t first_reading_ms = 0;
    std::int16_t read_hour = 0;
    std::int16_t read_minute = 0;
    while (current_seconds == first_seconds) {
        regs.ax = request_ax(READ_RTC_TIME);
        int1a_call();
        if ((regs.flags & CARRY_FLAG) != 0) return CLOCK_REFUSED;
        read_hour = from_bcd(high_byte(regs.cx));
        read_minute = from_bcd(low_byte(regs.cx));
        current_seconds = from_bcd(high_byte(regs.dx));
        // -1 marks that no reading has been made. The first reading makes both values equal, so
        // the loop needs at least one more.
        if (first_seconds == -1) {
            first_seconds = current_seconds;
            first_reading_ms = machine_monotonic_ms();
        } else if (current_seconds == first_seconds &&
                   machine_monotonic_ms() - first_reading_ms >= TICK_WAIT_LIMIT_MS) {
            // Reached only while the seconds are unchanged; a change seen after the limit still
            // succeeds.
            return CLOCK_STOPPED;
        }
    }
    *hour = read_hour;
    *minute = read_minute;
    *second = current_seconds;
    return CLOCK_OK;
}
