// Which timescale the real-time clock keeps: the convention of the Linux
// hardware-clock tools is UTC unless the third line of /etc/adjtime is LOCAL.
#pragma once

constexpr const char* HOST_ADJTIME_PATH = "/etc/adjtime";

// Sets *local to whether the clock keeps local time according to the file at
// path. A missing file means UTC. Returns 0, or -1 with *error_number set when
// the file exists but cannot be read.
int host_read_timescale(const char* path, bool* local, int* error_number);

// Forgets what HOST_ADJTIME_PATH said, at the start of a run.
void host_timescale_forget();

// Whether the RTC keeps local time, from HOST_ADJTIME_PATH read once a run.
// Returns MACHINE_OK or MACHINE_FAILED.
int host_rtc_keeps_local(bool* local);
