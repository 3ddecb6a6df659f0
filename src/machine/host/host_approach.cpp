/*
 * Samples how late sleeps end and how long RTC reads take, then brings a caller to a chosen
 * instant. Both jobs sleep through host_sleep_until to absolute monotonic deadlines, so one late
 * wake-up does not push back the next. The samples are reduced to a median lateness and a shortest
 * reading, with 0 standing for no usable value.
 */
#include "machine/host/host_approach.h"

#include <cerrno>
#include <ctime>
#include <linux/rtc.h>
#include <sys/ioctl.h>

#include "machine/host/host_units.h"
#include "machine/host/host_update_wait.h"

namespace {

/* a wake-up or a reading later than this was preempted: it is no sample */
constexpr std::int64_t SAMPLE_LIMIT_NS = 5 * HOST_NS_PER_MS;

std::int64_t median_of_three(const std::int64_t* values) {
    std::int64_t low = values[0] < values[1] ? values[0] : values[1];
    std::int64_t high = values[0] < values[1] ? values[1] : values[0];
    if (values[2] < low) return low;
    if (values[2] > high) return high;
    return values[2];
}

}  // namespace

void host_sleep_until(std::int64_t instant_ns) {
    timespec instant = {static_cast<time_t>(instant_ns / HOST_NS_PER_SECOND),
                        static_cast<long>(instant_ns % HOST_NS_PER_SECOND)};
    // The call returns its error instead of setting errno. As the deadline is absolute, sleeping
    // again after a signal does not lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &instant, nullptr) == EINTR) {
    }
}

void host_measure_approach(int descriptor, std::int64_t from_ns, std::int64_t step_ns,
                           std::int64_t earlier_reading_ns, host_approach* measured) {
    static_assert(HOST_WAKE_SAMPLES == 3, "the median below takes three");
    measured->reading_ns = earlier_reading_ns > 0 && earlier_reading_ns < SAMPLE_LIMIT_NS ? earlier_reading_ns : 0;
    for (int sample = 0; sample < HOST_WAKE_SAMPLES; ++sample) {
        std::int64_t instant_ns = from_ns + (sample + 1) * step_ns;
        host_sleep_until(instant_ns);
        std::int64_t woke_ns = host_monotonic_ns();
        std::int64_t late_ns = woke_ns - instant_ns;
        measured->wake_late_ns[sample] = late_ns >= 0 && late_ns < SAMPLE_LIMIT_NS ? late_ns : SAMPLE_LIMIT_NS;
        rtc_time scratch = {};
        if (ioctl(descriptor, RTC_RD_TIME, &scratch) != 0) continue;
        std::int64_t reading_ns = host_monotonic_ns() - woke_ns;
        if (reading_ns > 0 && (measured->reading_ns == 0 || reading_ns < measured->reading_ns)) {
            measured->reading_ns = reading_ns;
        }
    }
    // A late sample was stored as the 5 ms limit, so one is outvoted: 80 us, 5 ms and 120 us give
    // 120 us. Two put the median at the limit, which becomes 0.
    measured->wake_ns = median_of_three(measured->wake_late_ns);
    if (measured->wake_ns >= SAMPLE_LIMIT_NS) measured->wake_ns = 0;
}

std::int64_t host_arrive_at(std::int64_t instant_ns, std::int64_t spin_ns) {
    std::int64_t now_ns = host_monotonic_ns();
    // The sleep ends spin_ns early, so a wake-up late by less than that is absorbed by the loop
    // below.
    if (now_ns < instant_ns - spin_ns) {
        host_sleep_until(instant_ns - spin_ns);
        now_ns = host_monotonic_ns();
    }
    while (now_ns < instant_ns) now_ns = host_monotonic_ns();
    return now_ns;
}
