// A clock of a simulated PC. True time is counted in milliseconds (see
// sim_calendar.h). Each clock is kept as an anchor: the reading it had (milliseconds plus a part in
// nanoseconds) at an anchor true time. Its reading at any later true time is
// the anchor reading plus the true time elapsed scaled by (1 + drift / 10^6),
// worked out from the anchor in integers, so a drift stays exact over any
// number of requests. A reading is shown and answered truncated to the
// millisecond. A stopped clock reads its anchor whatever the true time. Setting
// a clock, or changing its drift or whether it runs, moves its anchor.
#pragma once

#include <cstdint>

struct sim_clock {
    std::int64_t anchor_ms;
    std::int32_t anchor_ns;        /* 0-999999 */
    std::int64_t anchor_true_ms;
    std::int64_t drift_uppm;       /* millionths of a ppm */
    bool stopped;
};

/* a drift slower than this would stop or reverse a clock */
constexpr std::int64_t SIM_DRIFT_MIN_UPPM = -999999000000LL;
constexpr std::int64_t SIM_DRIFT_MAX_UPPM = 1000000000000LL;

// The clock's reading at the true time, in milliseconds and the nanoseconds
// beyond them.
void sim_clock_read(const sim_clock* clock, std::int64_t true_ms, std::int64_t* ms, std::int32_t* ns);
std::int64_t sim_clock_ms(const sim_clock* clock, std::int64_t true_ms);
// Whether the clock's reading at the true time lies within the simulated
// calendar (sim_calendar.h): only such a reading fits the clock's registers,
// and the results of the functions above.
bool sim_clock_within_calendar(const sim_clock* clock, std::int64_t true_ms);
// Sets the clock's reading at the true time.
void sim_clock_set(sim_clock* clock, std::int64_t true_ms, std::int64_t ms, std::int32_t ns);
// Moves the anchor to the true time, the reading unchanged: before a change of
// drift or of whether the clock runs.
void sim_clock_reanchor(sim_clock* clock, std::int64_t true_ms);
