#include "machine/sim/sim_clock.h"

#include "machine/sim/sim_calendar.h"

namespace {

constexpr std::int64_t NS_PER_MS = 1000000;
constexpr std::int64_t UPPM_PER_UNIT = 1000000;  /* micro-ppm of drift per ns per ms */

std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0) --quotient;
    return quotient;
}

/* the value less its floor_div times the divisor, 0 to divisor - 1, worked
   out without that product, which can overflow */
std::int64_t floor_rest(std::int64_t value, std::int64_t divisor) {
    std::int64_t rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

// The reading, exact for any anchor, drift and true time a state file can
// hold, or false where it would not fit 64 bits (a reading far outside the
// calendar), so that such a reading is seen as such instead of overflowing.
// The scaled elapsed time is split at a million milliseconds so that no
// product needs wider integers than 32-bit targets have.
bool wide_reading(const sim_clock* clock, std::int64_t true_ms, std::int64_t* ms, std::int32_t* ns) {
    std::int64_t elapsed = 0;
    if (!clock->stopped && __builtin_sub_overflow(true_ms, clock->anchor_true_ms, &elapsed)) return false;
    std::int64_t millions = floor_div(elapsed, UPPM_PER_UNIT);
    std::int64_t rest = floor_rest(elapsed, UPPM_PER_UNIT);
    std::int64_t scaled = 0;
    if (__builtin_mul_overflow(millions, clock->drift_uppm, &scaled)) return false;
    if (__builtin_add_overflow(scaled, floor_div(rest * clock->drift_uppm, UPPM_PER_UNIT), &scaled)) return false;
    std::int64_t total_ns = 0;
    if (__builtin_add_overflow(scaled, std::int64_t{clock->anchor_ns}, &total_ns)) return false;
    std::int64_t whole_ms = floor_div(total_ns, NS_PER_MS);
    *ns = static_cast<std::int32_t>(floor_rest(total_ns, NS_PER_MS));
    std::int64_t reading = 0;
    if (__builtin_add_overflow(clock->anchor_ms, elapsed, &reading)) return false;
    return !__builtin_add_overflow(reading, whole_ms, ms);
}

}  // namespace

void sim_clock_read(const sim_clock* clock, std::int64_t true_ms, std::int64_t* ms, std::int32_t* ns) {
    *ns = 0;
    if (!wide_reading(clock, true_ms, ms, ns)) *ms = INT64_MAX;
}

bool sim_clock_within_calendar(const sim_clock* clock, std::int64_t true_ms) {
    std::int64_t ms = 0;
    std::int32_t ns = 0;
    return wide_reading(clock, true_ms, &ms, &ns) && ms >= 0 && ms <= SIM_LAST_MS;
}

std::int64_t sim_clock_ms(const sim_clock* clock, std::int64_t true_ms) {
    std::int64_t ms = 0;
    std::int32_t ns = 0;
    sim_clock_read(clock, true_ms, &ms, &ns);
    return ms;
}

void sim_clock_set(sim_clock* clock, std::int64_t true_ms, std::int64_t ms, std::int32_t ns) {
    clock->anchor_ms = ms;
    clock->anchor_ns = ns;
    clock->anchor_true_ms = true_ms;
}

void sim_clock_reanchor(sim_clock* clock, std::int64_t true_ms) {
    std::int64_t ms = 0;
    std::int32_t ns = 0;
    sim_clock_read(clock, true_ms, &ms, &ns);
    sim_clock_set(clock, true_ms, ms, ns);
}
