// When the RTC is read while its tick is watched for: instants alone, no RTC
// and no clock.
#include <cstdint>

#include <gtest/gtest.h>

#include "machine/host/host_tick_schedule.h"

namespace {

constexpr std::int64_t MS = 1000000;
constexpr std::int64_t SECOND = 1000 * MS;
/* the close watch's margin a second, and two, after the bracket */
constexpr std::int64_t MARGIN_1 = HOST_TICK_MARGIN_NS + SECOND / HOST_TICK_DRIFT_DIVISOR;
constexpr std::int64_t MARGIN_2 = HOST_TICK_MARGIN_NS + 2 * SECOND / HOST_TICK_DRIFT_DIVISOR;

/* a tick found between 10.000 s and 10.001 s by readings one after another */
constexpr host_tick_bracket CLOSE = {true, 10 * SECOND, 10 * SECOND + 1 * MS};
/* one found by readings at the spread pace: too wide to read closely across */
constexpr host_tick_bracket SPREAD = {true, 10 * SECOND, 10 * SECOND + HOST_TICK_SPREAD_PACE_NS};
/* one found after a long sleep: of no use */
constexpr host_tick_bracket WIDE = {true, 10 * SECOND, 10 * SECOND + 300 * MS};
constexpr host_tick_bracket NONE = {false, 0, 0};

TEST(HostTickSchedule, ReadsAtOnceFirstThenAtThePaceOrAcrossTheCloseWatch) {
    struct case_row {
        const char* what;
        host_tick_bracket bracket;
        bool closely;
        std::int64_t last_ns;
        std::int64_t now_ns;
        std::int64_t due_ns;
    };
    const std::int64_t spread_share = (SPREAD.by_ns - SPREAD.after_ns + 2 * MARGIN_1) / HOST_TICK_SPREAD_READINGS;
    const case_row rows[] = {
        {"the first reading, a tick bracketed", CLOSE, true, -1, 10 * SECOND + 400 * MS, 10 * SECOND + 400 * MS},
        {"the first reading, none", NONE, false, -1, 5 * SECOND, 5 * SECOND},
        {"no bracket: the pace", NONE, true, 5 * SECOND, 5 * SECOND + MS, 5 * SECOND + HOST_TICK_PACE_NS},
        {"no bracket, spread: its pace", NONE, false, 5 * SECOND, 5 * SECOND + MS,
         5 * SECOND + HOST_TICK_SPREAD_PACE_NS},
        {"no bracket, a reading late: at once", NONE, true, 5 * SECOND, 5 * SECOND + 9 * MS, 5 * SECOND + 9 * MS},
        {"too wide a bracket: the pace", WIDE, true, 10 * SECOND + 400 * MS, 10 * SECOND + 401 * MS,
         10 * SECOND + 400 * MS + HOST_TICK_PACE_NS},
        {"too wide to read closely across", SPREAD, true, 10 * SECOND + 400 * MS, 10 * SECOND + 401 * MS,
         10 * SECOND + 400 * MS + HOST_TICK_PACE_NS},
        {"a sleep to the next second's close watch", CLOSE, true, 10 * SECOND + 400 * MS, 10 * SECOND + 401 * MS,
         11 * SECOND - MARGIN_1},
        {"within the close watch: at once", CLOSE, true, 11 * SECOND - MS, 11 * SECOND, 11 * SECOND},
        {"at its end: still at once", CLOSE, true, 11 * SECOND, 11 * SECOND + MS + MARGIN_1 - 1,
         11 * SECOND + MS + MARGIN_1 - 1},
        {"past it: the second after's", CLOSE, true, 11 * SECOND + 2 * MS, 11 * SECOND + 5 * MS,
         12 * SECOND - MARGIN_2},
        {"spread: a sleep to the close watch", SPREAD, false, 10 * SECOND + 500 * MS, 10 * SECOND + 501 * MS,
         11 * SECOND - MARGIN_1},
        {"spread: within it, its share of it", SPREAD, false, 11 * SECOND, 11 * SECOND + MS,
         11 * SECOND + spread_share},
    };
    for (const case_row& row : rows) {
        EXPECT_EQ(host_tick_next_reading_ns(&row.bracket, row.closely, row.last_ns, row.now_ns), row.due_ns)
            << row.what;
    }
}

// The RTC runs at its own rate: seconds later, the close watch is wider by
// that rate, on both sides.
TEST(HostTickSchedule, CloseWatchWidensWithTheTimeSinceTheBracket) {
    std::int64_t from_ns = 0;
    std::int64_t until_ns = 0;
    ASSERT_TRUE(host_tick_close_watch(&CLOSE, true, 10 * SECOND + 500 * MS, &from_ns, &until_ns));
    EXPECT_EQ(from_ns, 11 * SECOND - MARGIN_1);
    EXPECT_EQ(until_ns, 11 * SECOND + MS + MARGIN_1);
    ASSERT_TRUE(host_tick_close_watch(&CLOSE, true, 19 * SECOND + 500 * MS, &from_ns, &until_ns));
    std::int64_t margin_ns = HOST_TICK_MARGIN_NS + 10 * SECOND / HOST_TICK_DRIFT_DIVISOR;
    EXPECT_EQ(from_ns, 20 * SECOND - margin_ns);
    EXPECT_EQ(until_ns, 20 * SECOND + MS + margin_ns);
    EXPECT_FALSE(host_tick_close_watch(&WIDE, false, 10 * SECOND + 500 * MS, &from_ns, &until_ns));
    EXPECT_FALSE(host_tick_close_watch(&NONE, false, 10 * SECOND + 500 * MS, &from_ns, &until_ns));
}

// A bracket is wrong once readings showing no tick span a whole close watch;
// one that began inside a watch does not count it (the tick may have come
// before the reading the wait started from).
TEST(HostTickSchedule, BracketIsMissedOnlyWhenAWholeCloseWatchPassedWithoutATick) {
    struct case_row {
        const char* what;
        std::int64_t from_ns;
        std::int64_t asked_ns;
        bool missed;
    };
    const case_row rows[] = {
        {"before the watch", 10 * SECOND + 400 * MS, 11 * SECOND - 3 * MS, false},
        {"within it", 10 * SECOND + 400 * MS, 11 * SECOND + MS, false},
        {"past it", 10 * SECOND + 400 * MS, 11 * SECOND + 10 * MS, true},
        {"begun inside it, past it", 11 * SECOND, 11 * SECOND + 10 * MS, false},
        {"begun inside it, past the next", 11 * SECOND, 12 * SECOND + 10 * MS, true},
    };
    for (const case_row& row : rows) {
        EXPECT_EQ(host_tick_bracket_missed(&CLOSE, true, row.from_ns, row.asked_ns), row.missed) << row.what;
    }
    EXPECT_FALSE(host_tick_bracket_missed(&NONE, false, 10 * SECOND, 20 * SECOND));
}

// The boundary after a setting, expected at 20 s: never stepped over, read
// closely near it only for a chip that restarts its second.
TEST(HostTickSchedule, BoundaryAfterASettingIsReadCloselyOnlyWhereTheChipRestarts) {
    struct case_row {
        const char* what;
        bool closely;
        std::int64_t last_ns;
        std::int64_t now_ns;
        std::int64_t due_ns;
    };
    const std::int64_t expected_ns = 20 * SECOND;
    const std::int64_t margin = HOST_TICK_MARGIN_NS;
    const case_row rows[] = {
        {"far before", true, expected_ns - 60 * MS, expected_ns - 60 * MS, expected_ns - 60 * MS + HOST_TICK_PACE_NS},
        {"the pace cut at the close stretch", true, expected_ns - margin - MS, expected_ns - margin - MS / 2,
         expected_ns - margin},
        {"within it", true, expected_ns, expected_ns + MS / 10, expected_ns + MS / 10},
        {"after it", true, expected_ns + margin, expected_ns + margin + 1, expected_ns + margin + HOST_TICK_PACE_NS},
        {"spread: far before", false, expected_ns - 60 * MS, expected_ns - 60 * MS,
         expected_ns - 60 * MS + HOST_TICK_BOUNDARY_PACE_NS},
        {"spread: the pace cut at the stretch", false, expected_ns - 5 * MS, expected_ns - 5 * MS,
         expected_ns - margin},
        {"spread: then its end", false, expected_ns - margin, expected_ns - margin + MS / 10, expected_ns + margin},
        {"spread: after it", false, expected_ns + margin, expected_ns + margin + 1,
         expected_ns + margin + HOST_TICK_BOUNDARY_PACE_NS},
    };
    for (const case_row& row : rows) {
        EXPECT_EQ(host_tick_paced_reading_ns(expected_ns, row.closely, row.last_ns, row.now_ns), row.due_ns)
            << row.what;
    }
}

// A tick is placed only where the readings bracket it about as closely as
// their pace and cost allow: a process held off between two readings of a
// slow bus (950 ms on a loaded host) leaves its tick anywhere across them.
TEST(HostTickSchedule, BracketPlacesItsTickOnlyWhenNoWiderThanItsReadingsExplain) {
    struct case_row {
        const char* what;
        host_tick_bracket bracket;
        bool closely;
        std::int64_t reading_ns;
        bool placeable;
    };
    const std::int64_t close_limit = HOST_TICK_PACE_NS + 2 * 8 * MS + HOST_TICK_HELD_NS;
    const std::int64_t spread_limit = HOST_TICK_SPREAD_PACE_NS + 2 * MS + HOST_TICK_HELD_NS;
    const case_row rows[] = {
        {"two I2C readings one after another", {true, 10 * SECOND, 10 * SECOND + 16 * MS}, true, 8 * MS, true},
        {"at the limit", {true, 10 * SECOND, 10 * SECOND + close_limit}, true, 8 * MS, true},
        {"held off a little past it", {true, 10 * SECOND, 10 * SECOND + close_limit + 1}, true, 8 * MS, false},
        {"held off 950 ms between two readings", {true, 10 * SECOND, 10 * SECOND + 966 * MS}, true, 8 * MS, false},
        {"the spread pace", {true, 10 * SECOND, 10 * SECOND + HOST_TICK_SPREAD_PACE_NS + MS}, false, MS, true},
        {"the spread pace's limit", {true, 10 * SECOND, 10 * SECOND + spread_limit}, false, MS, true},
        {"the spread pace is not the close one's", {true, 10 * SECOND, 10 * SECOND + spread_limit}, true, MS, false},
        {"a sleep through a watch that missed", {true, 10 * SECOND, 10 * SECOND + 900 * MS}, false, MS, false},
        {"no earlier reading: anywhere before", {false, 0, 10 * SECOND}, true, 8 * MS, false},
        {"ending before it begins", {true, 10 * SECOND, 10 * SECOND - MS}, true, 8 * MS, false},
    };
    for (const case_row& row : rows) {
        EXPECT_EQ(host_tick_bracket_placeable(&row.bracket, row.closely, row.reading_ns), row.placeable) << row.what;
    }
}

// Ticks come whole seconds apart: a wide bracket is narrowed by an earlier
// one carried on to it, widened by the RTC's rate; brackets that do not
// meet, or that could be more than one tick apart, narrow nothing.
TEST(HostTickSchedule, WideBracketIsNarrowedByAnEarlierOneCarriedOnWholeSeconds) {
    struct case_row {
        const char* what;
        host_tick_bracket earlier;
        host_tick_bracket later;
        bool narrowed;
        host_tick_bracket joined;
    };
    const std::int64_t drift_1 = SECOND / HOST_TICK_DRIFT_DIVISOR;
    const std::int64_t drift_2 = 2 * SECOND / HOST_TICK_DRIFT_DIVISOR;
    const host_tick_bracket wide_at_11 = {true, 10 * SECOND + 900 * MS, 11 * SECOND + 500 * MS};
    const case_row rows[] = {
        {"a second on, inside a held-off one", CLOSE, wide_at_11, true,
         {true, 11 * SECOND - drift_1, 11 * SECOND + MS + drift_1}},
        {"two seconds on", CLOSE, {true, 11 * SECOND + 800 * MS, 12 * SECOND + 300 * MS}, true,
         {true, 12 * SECOND - drift_2, 12 * SECOND + MS + drift_2}},
        {"overlapping only its end", {true, 10 * SECOND, 10 * SECOND + 20 * MS},
         {true, 11 * SECOND + 10 * MS, 11 * SECOND + 600 * MS}, true,
         {true, 11 * SECOND + 10 * MS, 11 * SECOND + 20 * MS + drift_1}},
        {"not meeting: the ticks moved", CLOSE, {true, 11 * SECOND + 100 * MS, 11 * SECOND + 600 * MS}, false,
         {true, 11 * SECOND + 100 * MS, 11 * SECOND + 600 * MS}},
        {"wider than a second: which tick is not known", CLOSE,
         {true, 10 * SECOND + 900 * MS, 12 * SECOND + 100 * MS}, false,
         {true, 10 * SECOND + 900 * MS, 12 * SECOND + 100 * MS}},
        {"the same tick, not a later one", CLOSE, {true, 10 * SECOND - 5 * MS, 10 * SECOND + 5 * MS}, false,
         {true, 10 * SECOND - 5 * MS, 10 * SECOND + 5 * MS}},
        {"no earlier bracket", NONE, wide_at_11, false, wide_at_11},
    };
    for (const case_row& row : rows) {
        host_tick_bracket joined = {};
        EXPECT_EQ(host_tick_bracket_join(&row.earlier, &row.later, &joined), row.narrowed) << row.what;
        EXPECT_EQ(joined.known, row.joined.known) << row.what;
        EXPECT_EQ(joined.after_ns, row.joined.after_ns) << row.what;
        EXPECT_EQ(joined.by_ns, row.joined.by_ns) << row.what;
    }
}

}  // namespace
