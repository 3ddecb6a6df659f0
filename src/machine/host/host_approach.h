// The last stretch before a setting of the RTC: how late this process wakes
// and how long a reading of the RTC takes just then, and an arrival at an
// instant that a late wake-up does not spoil.
#pragma once

#include <cstdint>

constexpr int HOST_WAKE_SAMPLES = 3;

struct host_approach {
    std::int64_t wake_late_ns[HOST_WAKE_SAMPLES];  /* each sleep's lateness, as woken */
    std::int64_t wake_ns;                          /* their median */
    std::int64_t reading_ns;                       /* the cheapest reading of the RTC */
};

// Sleeps HOST_WAKE_SAMPLES times, to from_ns + step_ns, + 2 step_ns, ... on
// CLOCK_MONOTONIC, and after each wake-up reads the RTC on descriptor once,
// timing it. reading_ns is the cheapest of those readings and earlier_reading_ns
// (0: none), since a reading that was preempted says nothing of the device.
void host_measure_approach(int descriptor, std::int64_t from_ns, std::int64_t step_ns,
                           std::int64_t earlier_reading_ns, host_approach* measured);

// Sleeps until spin_ns before instant_ns, then reads the clock until it
// reaches instant_ns. Returns the instant of arrival.
std::int64_t host_arrive_at(std::int64_t instant_ns, std::int64_t spin_ns);

// Sleeps until instant_ns on CLOCK_MONOTONIC.
void host_sleep_until(std::int64_t instant_ns);
