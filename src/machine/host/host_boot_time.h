#pragma once

#include <cstdint>

// The kernel's id of this boot (/proc/sys/kernel/random/boot_id), the
// milliseconds since the boot, suspended time included (CLOCK_BOOTTIME), and
// the milliseconds of them spent suspended (CLOCK_BOOTTIME minus
// CLOCK_MONOTONIC, which stops while the machine sleeps). Returns MACHINE_OK
// or MACHINE_FAILED.
int host_boot_time(char* boot_id, int size, std::int64_t* since_boot_ms, std::int64_t* asleep_ms);
