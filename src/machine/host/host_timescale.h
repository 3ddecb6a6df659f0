// Which timescale the real-time clock keeps: the convention of the Linux
// hardware-clock tools is UTC unless the third line of /etc/adjtime is LOCAL.
#pragma once

constexpr const char* HOST_ADJTIME_PATH = "/etc/adjtime";

// Sets *local to whether the clock keeps local time according to the file at
// path. A missing file means UTC. Returns 0, or -1 with *error_number set when
// the file exists but cannot be read.
int host_read_timescale(const char* path, bool* local, int* error_number);
