// The judgement of an RTC chip's kind by the boundary after a setting, for
// the sightings the simulated PC never makes: a tick that was no boundary,
// a boundary two kinds explain, one seen late by a slow bus.
#include <cstdint>

#include <gtest/gtest.h>

#include "machine/chip/rtc_chip.h"

namespace {

constexpr std::int64_t MS = RTC_CHIP_NS_PER_MS;
constexpr std::int64_t TICK = 5000 * MS;

TEST(RtcChip, JudgesTheKindByWhereTheBoundaryFalls) {
    struct case_row {
        const char* what;
        rtc_chip_kind held;
        std::int32_t evidence;
        std::int64_t write_after_ms;     /* from the tick */
        std::int64_t boundary_after_ms;  /* from the write */
        rtc_chip_verdict verdict;
        rtc_chip_kind kind;
        std::int32_t evidence_after;
        std::int64_t later_s; /* the reading at the boundary, on from the first owed */
    };
    constexpr case_row rows[] = {
        {"learning, the PC's", RTC_CHIP_UNKNOWN, 0, 250, 500, RTC_CHIP_LEARNED, RTC_CHIP_PC, 1, 0},
        {"learning, phase kept", RTC_CHIP_UNKNOWN, 0, 250, 750, RTC_CHIP_LEARNED, RTC_CHIP_KEEP, 1, 0},
        {"learning, restart", RTC_CHIP_UNKNOWN, 0, 250, 1000, RTC_CHIP_LEARNED, RTC_CHIP_RESTART, 1, 0},
        {"learning, a slow bus's late sighting", RTC_CHIP_UNKNOWN, 0, 250, 1045, RTC_CHIP_LEARNED, RTC_CHIP_RESTART, 1, 0},
        {"learning, between the kinds", RTC_CHIP_UNKNOWN, 0, 250, 625, RTC_CHIP_UNEXPLAINED, RTC_CHIP_UNKNOWN, 0, 0},
        {"the PC's borne out", RTC_CHIP_PC, 7, 500, 500, RTC_CHIP_CONFIRMED, RTC_CHIP_PC, 8, 0},
        {"a second boundary on", RTC_CHIP_PC, 7, 500, 1500, RTC_CHIP_CONFIRMED, RTC_CHIP_PC, 8, 1},
        {"the PC's swapped for a restart", RTC_CHIP_PC, 7, 500, 1000, RTC_CHIP_RELEARNED, RTC_CHIP_RESTART, 1, 0},
        {"a restart swapped for the PC's", RTC_CHIP_RESTART, 3, 1000, 500, RTC_CHIP_RELEARNED, RTC_CHIP_PC, 1, 0},
        {"half a second: the PC's or kept", RTC_CHIP_UNKNOWN, 0, 500, 500, RTC_CHIP_AMBIGUOUS, RTC_CHIP_UNKNOWN, 0, 0},
        {"kept, the tick no boundary", RTC_CHIP_KEEP, 4, 500, 800, RTC_CHIP_UNEXPLAINED, RTC_CHIP_UNKNOWN, 0, 0},
    };
    for (const case_row& row : rows) {
        std::int64_t write_ns = TICK + row.write_after_ms * MS;
        rtc_chip_observation seen = {TICK, 100, write_ns, write_ns + row.boundary_after_ms * MS, 101 + row.later_s};
        rtc_chip_kind kind = row.held;
        std::int32_t evidence = row.evidence;
        EXPECT_EQ(rtc_chip_judge(&seen, &kind, &evidence), row.verdict) << row.what;
        EXPECT_EQ(kind, row.kind) << row.what;
        EXPECT_EQ(evidence, row.evidence_after) << row.what;
    }
}

// A boundary where the kind held puts it, but a reading that is not the
// seconds owed: the chip took the count off (a write made whole seconds
// wrong), which no phase shows. The kind stands, unconfirmed, and the
// setting is to be made again.
TEST(RtcChip, DoesNotConfirmASettingWhoseCountIsOff) {
    struct case_row {
        const char* what;
        rtc_chip_kind held;
        std::int64_t write_after_ms;     /* from the tick */
        std::int64_t boundary_after_ms;  /* from the write */
        std::int64_t count_off_s;        /* the reading against the seconds owed */
        rtc_chip_verdict verdict;
    };
    constexpr case_row rows[] = {
        {"kept, seven seconds slow", RTC_CHIP_KEEP, 500, 500, -7, RTC_CHIP_COUNT_OFF},
        {"kept, a second slow", RTC_CHIP_KEEP, 500, 500, -1, RTC_CHIP_COUNT_OFF},
        {"kept, a second fast", RTC_CHIP_KEEP, 500, 500, 1, RTC_CHIP_COUNT_OFF},
        {"kept, the count right", RTC_CHIP_KEEP, 500, 500, 0, RTC_CHIP_CONFIRMED},
        {"kept, a second slow, seen a second on", RTC_CHIP_KEEP, 500, 1500, -1, RTC_CHIP_COUNT_OFF},
        {"the PC's, a second slow, seen late", RTC_CHIP_PC, 500, 545, -1, RTC_CHIP_COUNT_OFF},
        {"a restart, seven seconds slow", RTC_CHIP_RESTART, 1000, 1000, -7, RTC_CHIP_COUNT_OFF},
        {"a restart, the count right", RTC_CHIP_RESTART, 1000, 1000, 0, RTC_CHIP_CONFIRMED},
    };
    for (const case_row& row : rows) {
        std::int64_t write_ns = TICK + row.write_after_ms * MS;
        std::int64_t boundary_ns = write_ns + row.boundary_after_ms * MS;
        std::int64_t owed_s = 100 + (boundary_ns - TICK) / RTC_CHIP_NS_PER_SECOND;
        rtc_chip_observation seen = {TICK, 100, write_ns, boundary_ns, owed_s + row.count_off_s};
        rtc_chip_kind kind = row.held;
        std::int32_t evidence = 4;
        EXPECT_EQ(rtc_chip_judge(&seen, &kind, &evidence), row.verdict) << row.what;
        EXPECT_EQ(kind, row.held) << row.what;
        EXPECT_EQ(evidence, row.verdict == RTC_CHIP_CONFIRMED ? 5 : 4) << row.what;
        EXPECT_EQ(rtc_chip_within_tolerance(rtc_chip_error_ns(&seen)), row.verdict == RTC_CHIP_CONFIRMED) << row.what;
    }
    EXPECT_STREQ(rtc_chip_verdict_name(RTC_CHIP_COUNT_OFF), "count-off");
}

// The RTC against where it is owed at the boundary seen: the time asked,
// run on from the tick.
TEST(RtcChip, TellsHowFarTheRtcStandsOff) {
    rtc_chip_observation right = {TICK, 100, TICK + 500 * MS, TICK + 1000 * MS, 101};
    EXPECT_EQ(rtc_chip_error_ns(&right), 0);
    rtc_chip_observation restarted = {TICK, 100, TICK + 500 * MS, TICK + 1500 * MS, 101};
    EXPECT_EQ(rtc_chip_error_ns(&restarted), -500 * MS);
    rtc_chip_observation second_lost = {TICK, 100, TICK + 500 * MS, TICK + 1000 * MS, 100};
    EXPECT_EQ(rtc_chip_error_ns(&second_lost), -1000 * MS);
}

// The update interrupt is tried against a boundary by its place in the
// second, across the second's turn too.
TEST(RtcChip, TellsInstantsAtTheSamePlaceInTheirSeconds) {
    EXPECT_TRUE(rtc_chip_same_phase(TICK + 3 * 1000 * MS + 20 * MS, TICK));
    EXPECT_TRUE(rtc_chip_same_phase(TICK - 30 * MS, TICK + 1000 * MS));
    EXPECT_FALSE(rtc_chip_same_phase(TICK + 500 * MS, TICK));
    EXPECT_FALSE(rtc_chip_same_phase(TICK + 2000 * MS + 70 * MS, TICK));
}

TEST(RtcChip, PlansEachKindSoThatTheRtcStandsWhereItIsOwed) {
    EXPECT_EQ(rtc_chip_plan_for(RTC_CHIP_PC).delay_ns, 500 * MS);
    EXPECT_EQ(rtc_chip_plan_for(RTC_CHIP_RESTART).delay_ns, 1000 * MS);
    EXPECT_EQ(rtc_chip_plan_for(RTC_CHIP_RESTART).seconds_added, 1);
    EXPECT_FALSE(rtc_chip_plan_for(RTC_CHIP_KEEP).restarts);
    EXPECT_EQ(rtc_chip_plan_for(RTC_CHIP_UNKNOWN).delay_ns, 250 * MS);
    rtc_chip_kind kind = RTC_CHIP_PC;
    EXPECT_FALSE(rtc_chip_from_name("ds1307", &kind));
    EXPECT_TRUE(rtc_chip_from_name("keep", &kind));
    EXPECT_EQ(kind, RTC_CHIP_KEEP);
}

}  // namespace
