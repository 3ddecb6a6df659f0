#pragma once

#include <cstdint>

// The kernel's id of this boot (/proc/sys/kernel/random/boot_id) and the
// milliseconds since the boot, suspended time included (CLOCK_BOOTTIME).
// Returns MACHINE_OK or MACHINE_FAILED.
int host_boot_time(char* boot_id, int size, std::int64_t* since_boot_ms);
