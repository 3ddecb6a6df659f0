#include "machine/sim/sim_clock.h"

#include "machine/sim/sim_calendar.h"

namespace {

constexpr std::int64_t NS_PER_MS = 1000000;
constexpr std::int64_t UPPM_PER_UNIT = 1000000;  /* micro-ppm of drift per ns per ms */

__int128 floor_div_wide(__int128 value, std::int64_t divisor) {
    __int128 quotient = value / divisor;
    if (value % divisor != 0 && value < 0) --quotient;
    return quotient;
}

// The reading in arithmetic wide enough for any anchor, drift and true time a
// state file can hold, so that a reading far outside the calendar is seen as
// such instead of overflowing.
__int128 wide_reading(const sim_clock* clock, std::int64_t true_ms, std::int32_t* ns) {
    __int128 elapsed = clock->stopped ? 0 : static_cast<__int128>(true_ms) - clock->anchor_true_ms;
    __int128 total_ns = clock->anchor_ns + floor_div_wide(elapsed * clock->drift_uppm, UPPM_PER_UNIT);
    __int128 whole_ms = floor_div_wide(total_ns, NS_PER_MS);
    *ns = static_cast<std::int32_t>(total_ns - whole_ms * NS_PER_MS);
    return clock->anchor_ms + elapsed + whole_ms;
}

}  // namespace

void sim_clock_read(const sim_clock* clock, std::int64_t true_ms, std::int64_t* ms, std::int32_t* ns) {
    *ms = static_cast<std::int64_t>(wide_reading(clock, true_ms, ns));
}

bool sim_clock_within_calendar(const sim_clock* clock, std::int64_t true_ms) {
    std::int32_t ns = 0;
    __int128 ms = wide_reading(clock, true_ms, &ns);
    return ms >= 0 && ms <= SIM_LAST_MS;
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
