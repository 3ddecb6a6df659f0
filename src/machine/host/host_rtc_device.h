// The RTC device: opened once a run, read and set through its ioctls. Every
// reading and setting is remembered, so that the RTC's date, and its whole
// seconds since, are known without another reading.
#pragma once

#include <cstdint>
#include <linux/rtc.h>

// Starts a run on the device named (null: /dev/rtc0, or /dev/rtc where that
// is missing), not yet opened, nothing remembered.
void host_rtc_start(const char* named_device);

// The device in use or last tried, for the failure lines.
const char* host_rtc_path();

// Its descriptor once host_rtc_open has succeeded, else -1.
int host_rtc_descriptor();

// Opens the device unless it is open, trying again for a while when another
// program holds it. A device that was not to be had is not waited for again
// in the run. Returns MACHINE_OK or MACHINE_FAILED.
int host_rtc_open();

// RTC_RD_TIME and RTC_SET_TIME, remembered. Return MACHINE_OK or
// MACHINE_FAILED.
int host_rtc_read(rtc_time* reading);
int host_rtc_write(const rtc_time* setting);

// How many times the RTC has been set in this run.
int host_rtc_settings();

// Closes the device where it is open. Returns MACHINE_OK or MACHINE_FAILED.
int host_rtc_close();

// The RTC's date changes only at its midnight: until shortly before it, the
// latest reading or setting gives the date (*held, whose time of day is as
// old as it). Returns false where it does not.
bool host_rtc_date_known(rtc_time* held);

// A reading made since the kernel's last timer tick (a few milliseconds at
// most), as good as a new one to a request that does not look for the RTC's
// tick. Returns false where there is none.
bool host_rtc_read_this_tick(rtc_time* reading);

// The latest reading or setting and its instant on CLOCK_MONOTONIC_COARSE,
// the RTC being read where the run has neither read nor set it. Returns
// MACHINE_OK or MACHINE_FAILED.
int host_rtc_latest(rtc_time* held, std::int64_t* at_ns);
