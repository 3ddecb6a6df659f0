#include "model/time_off.h"

#include <algorithm>

// Within an unknown stretch the machine ran for some time up to the
// timer's gap after the last line and was off for the rest: uniformly
// anywhere in that gap, so the off part is its length less half the gap,
// with the gap's uniform variance, gap^2 / 12.
time_off time_off_of(const interval_power* span) {
    if (!span->known) return {0.0, 0.0};
    double unknown = std::max(0.0, span->unknown_s);
    double gap = std::min(unknown, TIMER_GAP_SECONDS);
    return {std::max(0.0, span->off_s) + unknown - gap / 2.0, gap * gap / 12.0};
}

void add_time_off(const interval_power* span, time_off* total) {
    time_off part = time_off_of(span);
    total->seconds += part.seconds;
    total->variance += part.variance;
}
