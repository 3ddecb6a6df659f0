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
    };
    constexpr case_row rows[] = {
        {"learning, the PC's", RTC_CHIP_UNKNOWN, 0, 250, 500, RTC_CHIP_LEARNED, RTC_CHIP_PC, 1},
        {"learning, phase kept", RTC_CHIP_UNKNOWN, 0, 250, 750, RTC_CHIP_LEARNED, RTC_CHIP_KEEP, 1},
        {"learning, restart", RTC_CHIP_UNKNOWN, 0, 250, 1000, RTC_CHIP_LEARNED, RTC_CHIP_RESTART, 1},
        {"learning, a slow bus's late sighting", RTC_CHIP_UNKNOWN, 0, 250, 1045, RTC_CHIP_LEARNED, RTC_CHIP_RESTART, 1},
        {"learning, between the kinds", RTC_CHIP_UNKNOWN, 0, 250, 625, RTC_CHIP_UNEXPLAINED, RTC_CHIP_UNKNOWN, 0},
        {"the PC's borne out", RTC_CHIP_PC, 7, 500, 500, RTC_CHIP_CONFIRMED, RTC_CHIP_PC, 8},
        {"a second boundary on", RTC_CHIP_PC, 7, 500, 1500, RTC_CHIP_CONFIRMED, RTC_CHIP_PC, 8},
        {"the PC's swapped for a restart", RTC_CHIP_PC, 7, 500, 1000, RTC_CHIP_RELEARNED, RTC_CHIP_RESTART, 1},
        {"a restart swapped for the PC's", RTC_CHIP_RESTART, 3, 1000, 500, RTC_CHIP_RELEARNED, RTC_CHIP_PC, 1},
        {"half a second: the PC's or kept", RTC_CHIP_UNKNOWN, 0, 500, 500, RTC_CHIP_AMBIGUOUS, RTC_CHIP_UNKNOWN, 0},
        {"kept, the tick no boundary", RTC_CHIP_KEEP, 4, 500, 800, RTC_CHIP_UNEXPLAINED, RTC_CHIP_UNKNOWN, 0},
    };
    for (const case_row& row : rows) {
        std::int64_t write_ns = TICK + row.write_after_ms * MS;
        rtc_chip_observation seen = {TICK, 100, write_ns, write_ns + row.boundary_after_ms * MS, 101};
        rtc_chip_kind kind = row.held;
        std::int32_t evidence = row.evidence;
        EXPECT_EQ(rtc_chip_judge(&seen, &kind, &evidence), row.verdict) << row.what;
        EXPECT_EQ(kind, row.kind) << row.what;
        EXPECT_EQ(evidence, row.evidence_after) << row.what;
    }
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
