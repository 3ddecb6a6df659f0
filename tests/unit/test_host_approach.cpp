// The approach to a setting of the RTC: its arrival at an instant and what it
// keeps of a reading's cost. No RTC is opened and no clock is set; only the
// monotonic clock is read.
#include <cstdint>

#include <gtest/gtest.h>

#include "machine/host/host_approach.h"
#include "machine/host/host_update_wait.h"

namespace {

constexpr std::int64_t NS_PER_MS = 1000000;

TEST(HostApproach, ArrivesNeverBeforeTheInstantAndAtOnceWhenItHasPassed) {
    std::int64_t instant_ns = host_monotonic_ns() + 3 * NS_PER_MS;
    std::int64_t arrival_ns = host_arrive_at(instant_ns, NS_PER_MS);
    EXPECT_GE(arrival_ns, instant_ns);
    EXPECT_LE(arrival_ns, host_monotonic_ns());

    std::int64_t before_ns = host_monotonic_ns();
    std::int64_t passed_ns = before_ns - 50 * NS_PER_MS;
    EXPECT_GE(host_arrive_at(passed_ns, NS_PER_MS), before_ns);
}

// A descriptor that is no RTC gives no reading: the reading kept is the one
// made before, unless that one was too slow to be a reading's cost at all.
TEST(HostApproach, KeepsTheEarlierReadingOnlyWhenItIsACost) {
    struct case_row {
        std::int64_t earlier_ns;
        std::int64_t kept_ns;
    };
    const case_row rows[] = {
        {90000, 90000},
        {0, 0},
        {-5, 0},
        {6 * NS_PER_MS, 0},
    };
    for (const case_row& row : rows) {
        host_approach measured = {};
        host_measure_approach(-1, host_monotonic_ns(), NS_PER_MS, row.earlier_ns, &measured);
        EXPECT_EQ(measured.reading_ns, row.kept_ns) << "earlier reading " << row.earlier_ns << " ns";
    }
}

}  // namespace
