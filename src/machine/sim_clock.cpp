/*
 * Computes a simulated clock's reading from its anchor, a reading paired with the true time it was
 * taken at, plus the elapsed time and its drift. Nothing ticks; setting or reanchoring only
 * replaces the anchor.
 */
#include "machine/sim_clock.h"

#include "machine/sim_calendar.h"

namespace {

constexpr std::int64_t NS_PER_MS = 1000000;
constexpr std::int64_t UPPM_PER_UNIT = 1000000;  /* micro-ppm of drift per ns per ms */

// Division truncates toward zero, so a negative inexact quotient is stepped down: -1500000 /
// 1000000 becomes -2.
std::int64_t floor_div_wide(__int128 value, std::int64_t divisor) {
    __int128 quotient = value / divisor;
    if (value % divisor != 0 && value < 0) --quotient;
    return static_cast<std::int64_t>(quotient);
}

}  // namespace

void sim_clock_read(const sim_clock* clock, std::int64_t true_ms, std::int64_t* ms, std::int32_t* ns) {
    std::int64_t elapsed = clock->stopped ? 0 : true_ms - clock->anchor_true_ms;
    // At 23 ppm (23000000), 1000 ms give 23000 ns.
    std::int64_t drift_ns =
        floor_div_wide(static_cast<__int128>(elapsed) * clock->drift_uppm, UPPM_PER_UNIT);
    std::int64_t total_ns = clock->anchor_ns + drift_ns;
    *ms = clock->anchor_ms + elapsed + sim_floor_div(total_ns, NS_PER_MS);
    *ns = static_cast<std::int32_t>(sim_floor_mod(total_ns, NS_PER_MS));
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

// Call before changing drift or stopped, so the change affects later time only.
void sim_clock_reanchor(sim_clock* clock, std::int64_t true_ms) {
    std::int64_t ms = 0;
    std::int32_t ns = 0;
    sim_clock_read(clock, true_ms, &ms, &ns);
    sim_clock_set(clock, true_ms, ms, ns);
}
