// Waiting for the real-time clock's once-a-second update interrupt through
// the Linux RTC device, so that a wait for the tick costs no CPU.
#pragma once

#include <cstdint>

constexpr int HOST_WAIT_TICK = 0;          /* the update interrupt arrived */
constexpr int HOST_WAIT_TIMEOUT = 1;       /* none arrived in time */
constexpr int HOST_WAIT_NO_INTERRUPT = 2;  /* the device has no update interrupt */
constexpr int HOST_WAIT_FAILED = -1;       /* the system refused; see *error_number */

// The update interrupt of one open device: whether it is on, and whether a
// report of an update may be waiting that no wait has taken.
struct host_updates {
    bool on;
    bool report_left;
    bool looked;  /* none was waiting at the last look, and no wait has begun since */
};

// Waits up to timeout_ms for the next update interrupt, turning it on first
// when it is off; it stays on for the waits after, which then cost no
// setting-up of the kernel's update timer. On HOST_WAIT_TICK *arrival_ns is
// CLOCK_MONOTONIC when it arrived. A report left over from an update before
// the call is discarded first.
int host_wait_for_update(int descriptor, host_updates* updates, int timeout_ms, std::int64_t* arrival_ns,
                         int* error_number);

// Whether a report of an update is waiting, the interrupt being on: 1 when
// one is, 0 when none is, -1 with *error_number set on failure. After a 0 the
// next wait takes the first report that comes, however soon.
int host_update_waiting(int descriptor, host_updates* updates, int* error_number);

// Turns the update interrupt on where it is off, a report left from before
// discarded: 0, HOST_WAIT_NO_INTERRUPT where the device has none, or -1
// with *error_number set.
int host_start_updates(int descriptor, host_updates* updates, int* error_number);

// Takes a report of an update that is waiting: 1 with *arrival_ns now when
// one was, 0 when none was, -1 with *error_number set on failure.
int host_take_waiting_update(int descriptor, host_updates* updates, std::int64_t* arrival_ns, int* error_number);

// Turns the update interrupt off where it is on. Returns 0, or -1 with
// *error_number set. Closing the device turns it off too.
int host_stop_updates(int descriptor, host_updates* updates, int* error_number);

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t host_monotonic_ns();
