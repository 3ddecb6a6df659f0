// The system clock (CLOCK_REALTIME) in the part of the DOS clock: set from a
// 2Dh's time of day with the RTC's date, or from a 2Bh's date keeping its
// time of day, in the timescale the RTC keeps.
#pragma once

#include <cstdint>
#include <ctime>
#include <linux/rtc.h>

#include "machine/regs.h"

constexpr const char* HOST_SYSTEM_CLOCK = "the system clock (CLOCK_REALTIME)";

// The instant a 2Dh or a 2Bh asks the system clock to be set to. A time or
// date that does not exist is refused, as DOS refuses it. Returns MACHINE_OK
// or MACHINE_FAILED.
int host_system_clock_setting(std::uint8_t service, const register_block* block, timespec* setting);

// Sets the system clock to *setting moved on by run_on_ns, how far the clock
// it was taken from has run since. Returns MACHINE_OK or MACHINE_FAILED.
int host_set_system_clock(timespec* setting, std::int64_t run_on_ns);

// Seconds since 1970 of what the RTC holds: as local time when local, else as
// seconds of its own calendar in no time zone; -1 for a year beyond a tm.
time_t host_rtc_seconds(const rtc_time* held, bool local);

// Whether the kernel counts the system clock synchronised. Asking changes
// nothing and needs no privilege. Returns MACHINE_OK or MACHINE_FAILED.
int host_clock_synchronised(bool* synchronised);
