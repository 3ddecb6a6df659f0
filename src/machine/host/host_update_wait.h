// Waiting for the real-time clock's once-a-second update interrupt through
// the Linux RTC device, so that a wait for the tick costs no CPU.
#pragma once

#include <cstdint>

constexpr int HOST_WAIT_TICK = 0;          /* the update interrupt arrived */
constexpr int HOST_WAIT_TIMEOUT = 1;       /* none arrived in time */
constexpr int HOST_WAIT_NO_INTERRUPT = 2;  /* the device has no update interrupt */
constexpr int HOST_WAIT_FAILED = -1;       /* the system refused; see *error_number */

// Turns the update interrupt on, waits up to timeout_ms for the next one and
// turns it off again. On HOST_WAIT_TICK *arrival_ns is CLOCK_MONOTONIC when it
// arrived. An interrupt left over from before the call is discarded first.
int host_wait_for_update(int descriptor, int timeout_ms, std::int64_t* arrival_ns, int* error_number);

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t host_monotonic_ns();
