// CLOCK_MONOTONIC_COARSE: the monotonic clock as of the kernel's last timer
// tick, a few milliseconds behind at most. The kernel's vDSO answers it in
// the process even where its clock source cannot be read there (acpi_pm),
// so it costs no system call; good for spans of whole seconds.
#pragma once

#include <cstdint>

// CLOCK_MONOTONIC_COARSE in nanoseconds.
std::int64_t host_coarse_ns();
