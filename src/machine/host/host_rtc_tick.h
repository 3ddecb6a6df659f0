// The RTC's tick as this process sees it: reported by the device's update
// interrupt, or, where the device has none or SKEWADJ_HOST_POLL asks for it,
// found by reading the RTC until its seconds turn, at the times
// host_tick_schedule.h gives.
#pragma once

#include <cstdint>
#include <linux/rtc.h>

/* longer than a second, so that a running clock always ticks within it */
constexpr int HOST_TICK_WAIT_MS = 1100;

struct host_sighting {
    bool seen;
    std::int64_t seen_ns; /* CLOCK_MONOTONIC when the tick reached this process */
    std::int64_t after_ns; /* the tick lay after this (seen_ns where nothing earlier is known) */
    bool by_interrupt;    /* the update interrupt told it, not a reading */
    std::int64_t reading_asked_ns; /* when the reading given was asked for, or just before (-1: not known) */
};

// Starts a run, with the update interrupt off and polling forced or not.
void host_tick_start(bool poll_forced);

// Polls from now on, for a chip whose boundaries must be seen as they are.
void host_tick_poll_from_now();

// Whether the ticks found by reading are watched for closely (the chip
// restarts its second at a setting) or spread out (it keeps its phase):
// host_tick_schedule.h. Closely until told.
void host_tick_closely(bool closely);

// Waits for the next update after a reading that showed last_second, asked
// for at last_asked_ns (-1: not known), and reads the RTC into *reading;
// *sighting says when the tick was seen, whether or not the reading then
// succeeded. A tick found by reading is given only once the readings bracket
// it narrowly, or after HOST_TICK_PLACING_TRIES more. A clock that does not
// tick within HOST_TICK_WAIT_MS is answered as it reads. Returns MACHINE_OK
// or MACHINE_FAILED.
int host_wait_for_tick(int last_second, std::int64_t last_asked_ns, rtc_time* reading, host_sighting* sighting);

// Whether a tick seen between after_ns and by_ns (after_ns -1: not known)
// by a reading that took reading_ns is bracketed narrowly enough to place:
// host_tick_bracket_placeable for this chip and the readings seen.
bool host_tick_placeable(std::int64_t after_ns, std::int64_t by_ns, std::int64_t reading_ns);

// Whether the RTC is known, without a reading, to have shown no update since
// its latest reading: the update interrupt has been on since a wait, every
// report of which was followed by a reading, and none is waiting. After a
// true answer the next wait takes the first report that comes. Returns
// MACHINE_OK or MACHINE_FAILED.
int host_unchanged_since_reading(bool* unchanged);

// Waits up to HOST_TICK_WAIT_MS for the next update interrupt where the device
// has one and polling is not forced; returns at once otherwise, for the
// caller to read the RTC over and over. Returns MACHINE_OK or MACHINE_FAILED.
int host_await_update();

// Turns the update interrupt off for a setting of the RTC; the next wait
// turns it on afresh. Returns MACHINE_OK or MACHINE_FAILED.
int host_updates_off();

// The update interrupt tried against a boundary found by reading: turned on
// (false where the device has none or refused), then its reports taken as
// they come, or waited for up to HOST_TICK_WAIT_MS.
bool host_tick_try_updates();
bool host_tick_update_came(std::int64_t* arrival_ns);
bool host_tick_update_awaited(std::int64_t* arrival_ns);

// How long the reading after the last reported tick took (0: none yet).
std::int64_t host_tick_read_cost_ns();

// Closing the device turns its update interrupt off (the kernel does so at
// the last close).
void host_tick_device_closed();
