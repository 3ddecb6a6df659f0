/*
 * Joins the coarse clock's seconds and nanoseconds into one count, widened before multiplying.
 */
#include "machine/host/host_coarse_clock.h"

#include <ctime>

#include "machine/host/host_units.h"

std::int64_t host_coarse_ns() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * HOST_NS_PER_SECOND + now.tv_nsec;
}
