// When the RTC is read next while a tick of it is watched for by reading, so
// that the watch costs little CPU (each reading and wake-up costs much of it
// in an emulated guest). Where the tick's place is not known, a reading at
// the pace; where an earlier tick bracketed it, a sleep to just before the
// same place a whole second on, and readings across that close watch
// (within HOST_TICK_MARGIN_NS of the bracket, widened by the RTC's rate
// against the monotonic clock over the time since).
//
// How closely depends on the chip: one whose second restarts at a setting
// (the PC's, the DS1307 family's, or one not yet known) must be set at its
// tick's instant, and is read one reading after another across the close
// watch, at a pace of HOST_TICK_PACE_NS before; one that keeps its phase is
// set anywhere within its second and only the system clock's copy wants
// the tick, so it is read at HOST_TICK_SPREAD_PACE_NS before, and
// HOST_TICK_SPREAD_READINGS times across each close watch, each of which
// narrows the bracket by as much. Where a reading itself is slow (an I2C
// bus: 8-19 ms, more on a loaded host) the readings are most of the wait's
// cost whatever their spacing, and a spread one would leave the tick more
// than a kind's tolerance behind: such a chip is read closely too.
#pragma once

#include <cstdint>

#include "machine/host/host_units.h"

constexpr std::int64_t HOST_TICK_PACE_NS = 5 * HOST_NS_PER_MS;
constexpr std::int64_t HOST_TICK_SPREAD_PACE_NS = 40 * HOST_NS_PER_MS;
constexpr std::int64_t HOST_TICK_SPREAD_READINGS = 16;
constexpr std::int64_t HOST_TICK_MARGIN_NS = 2 * HOST_NS_PER_MS;
constexpr std::int64_t HOST_TICK_SLOW_READING_NS = 2 * HOST_NS_PER_MS;
/* a bracket wider than this costs more across its close watch than the
   pace does: the tick is then looked for at the pace */
constexpr std::int64_t HOST_TICK_BRACKET_LIMIT_NS = 4 * HOST_TICK_PACE_NS;
constexpr std::int64_t HOST_TICK_SPREAD_BRACKET_LIMIT_NS = 2 * HOST_TICK_SPREAD_PACE_NS;
/* the RTC's rate against the monotonic clock: 500 parts per million */
constexpr std::int64_t HOST_TICK_DRIFT_DIVISOR = 2000;
/* between the readings that watch for the boundary after a setting of a chip
   that keeps its phase, away from where it is expected */
constexpr std::int64_t HOST_TICK_BOUNDARY_PACE_NS = 10 * HOST_NS_PER_MS;

/* how long a watch may be kept from its readings by other work and still
   bracket a tick closely enough to place it */
constexpr std::int64_t HOST_TICK_HELD_NS = 10 * HOST_NS_PER_MS;
/* how many ticks after the first a watch looks at for one it can place */
constexpr int HOST_TICK_PLACING_TRIES = 3;

// A tick of the RTC lay after after_ns and at or before by_ns (the start of
// the last reading of the old second, the end of the first of the new one).
struct host_tick_bracket {
    bool known;
    std::int64_t after_ns;
    std::int64_t by_ns;
};

// Where the ticks whole seconds after a bracket are looked for closely: the
// first stretch that has not ended at now_ns. False where the bracket is not
// known or too wide to be of use (closely: for a chip that restarts).
bool host_tick_close_watch(const host_tick_bracket* bracket, bool closely, std::int64_t now_ns,
                           std::int64_t* from_ns, std::int64_t* until_ns);

// When the next reading in a watch for the tick is due, the latest reading
// (which showed no tick) having been asked for at last_ns (-1: none yet in
// this watch): at once for the first reading; at the start of the close
// watch where one lies ahead; within it at once (closely) or at its
// share of it; at the pace otherwise.
std::int64_t host_tick_next_reading_ns(const host_tick_bracket* bracket, bool closely, std::int64_t last_ns,
                                       std::int64_t now_ns);

// Whether readings from watch_from_ns to asked_ns, none of which showed a
// tick, show the bracket to be wrong: a close watch lay wholly between them.
bool host_tick_bracket_missed(const host_tick_bracket* bracket, bool closely, std::int64_t watch_from_ns,
                              std::int64_t asked_ns);

// When the next reading is due in a watch for a boundary expected near
// expected_ns, the latest reading (which showed no tick) having been asked
// for at last_ns: never later than HOST_TICK_MARGIN_NS before it. Closely:
// one after another within that margin of it, at HOST_TICK_PACE_NS elsewhere;
// else one reading at each end of that stretch, at HOST_TICK_BOUNDARY_PACE_NS
// elsewhere.
std::int64_t host_tick_paced_reading_ns(std::int64_t expected_ns, bool closely, std::int64_t last_ns,
                                        std::int64_t now_ns);

// Whether a bracket is narrow enough to place its tick in: no wider than the
// longest the watch waits between two readings (its pace), two readings
// (reading_ns: the cheapest of the watch) and HOST_TICK_HELD_NS. A wider one
// shows the process held off between or within its readings (a loaded host
// keeps an emulated guest from running for up to a second), and its tick may
// lie anywhere across it.
bool host_tick_bracket_placeable(const host_tick_bracket* bracket, bool closely, std::int64_t reading_ns);

// The tick a later bracket found, narrowed by an earlier one carried on by
// the whole seconds between them (widened by the RTC's rate). Where the two
// do not overlap the ticks have moved, and the later bracket is taken as it
// is. Returns whether the earlier one narrowed it; *joined is neither of the
// others.
bool host_tick_bracket_join(const host_tick_bracket* earlier, const host_tick_bracket* later,
                            host_tick_bracket* joined);
