/*
 * Answers how many seconds the RTC stands ahead of the system clock, negative when it is behind.
 * The timescale and an open device are settled first, since both precisions depend on them. The
 * quick one pairs a single RTC reading with the coarse clock; the other repeats wait, system
 * clock, RTC reading until the RTC shows a new second.
 */
#include "machine/host/host_rtc_offset.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <linux/rtc.h>

#include "machine/host/host_failure.h"
#include "machine/host/host_rtc_device.h"
#include "machine/host/host_rtc_tick.h"
#include "machine/host/host_system_clock.h"
#include "machine/host/host_timescale.h"
#include "machine/host/host_units.h"
#include "machine/host/host_update_wait.h"
#include "machine/machine_ops.h"

namespace {

double seconds_apart(time_t rtc_seconds, const timespec* system) {
    // Whole seconds are subtracted as integers, then the fraction: RTC 100 against system 98 s
    // 750000000 ns gives 2 - 0.75 = 1.25.
    return static_cast<double>(rtc_seconds - system->tv_sec) -
           static_cast<double>(system->tv_nsec) / static_cast<double>(HOST_NS_PER_SECOND);
}

}  // namespace

// The RTC's seconds turn over at its update: the system clock read just then
// is compared with the whole second the RTC shows from then on.
int host_rtc_offset(int precision, double* rtc_minus_system) {
    bool local = false;
    if (host_rtc_keeps_local(&local) != MACHINE_OK || host_rtc_open() != MACHINE_OK) return MACHINE_FAILED;
    rtc_time first;
    timespec at_tick = {};
    if (precision == OFFSET_WITHIN_A_SECOND) {
        /* the coarse clock, a few milliseconds behind, costs no system call */
        if (clock_gettime(CLOCK_REALTIME_COARSE, &at_tick) != 0) {
            return host_fail("Cannot read", HOST_SYSTEM_CLOCK, errno);
        }
        if (host_rtc_read(&first) != MACHINE_OK) return MACHINE_FAILED;
        *rtc_minus_system = seconds_apart(host_rtc_seconds(&first, local), &at_tick);
        return MACHINE_OK;
    }
    if (host_rtc_read(&first) != MACHINE_OK) return MACHINE_FAILED;
    rtc_time reading = first;
    // Two full waits, 2200 ms in all; a wait begun just before this deadline may still run past
    // it.
    std::int64_t give_up = host_monotonic_ns() + std::int64_t{2} * HOST_TICK_WAIT_MS * HOST_NS_PER_MS;
    // Compared for a change, not for order, so that 59 turning to 0 ends the loop too.
    while (reading.tm_sec == first.tm_sec) {
        if (host_monotonic_ns() >= give_up) return host_fail("Cannot measure real-time clock", host_rtc_path(), ETIMEDOUT);
        if (host_await_update() != MACHINE_OK) return MACHINE_FAILED;
        // Taken before the RTC is read, so that the time the reading takes stays out of the
        // offset.
        if (clock_gettime(CLOCK_REALTIME, &at_tick) != 0) return host_fail("Cannot read", HOST_SYSTEM_CLOCK, errno);
        if (host_rtc_read(&reading) != MACHINE_OK) return MACHINE_FAILED;
    }
    *rtc_minus_system = seconds_apart(host_rtc_seconds(&reading, local), &at_tick);
    return MACHINE_OK;
}
