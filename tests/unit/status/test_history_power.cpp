// The journal's power history as the drift's history takes it, line by
// line: the time off since the history began, its spread where no shutdown
// line tells when the machine went off, the stretches off, and a fold
// that hides how long several boots ran.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/read_journal_line.h"
#include "model/history_power.h"
#include "model/status_facts.h"

namespace {

constexpr double HOUR = 3600.0;

// Builds a line with the power fields: boot, then uptime and time asleep, given here in seconds
// and written in milliseconds. The step is always +0, as only the power history matters. Within a
// boot the uptime must grow as the clock does: 60 at 08:00:00 means 36060 at 18:00:00.
std::string line(const char* kind, const char* reading, const char* boot, long uptime_s, long asleep_s) {
    return std::string(kind) + " " + reading + ".000 +0 0 0 0 0 +0 " + boot + " " + std::to_string(uptime_s * 1000) +
           " " + std::to_string(asleep_s * 1000) + " -";
}

TEST(HistoryPower, TimeOffSinceTheStart) {
    // The variance of a moment spread evenly over one hour, 3600 * 3600 / 12 = 1080000 s². The
    // mean of the same spread is the 1800 s taken off each unknown stretch.
    const double gap_variance = HOUR * HOUR / 12.0;
    struct row {
        const char* name;
        std::vector<std::string> lines; /* the first begins the history */
        // The boot moment is the reading less the uptime: 08:00:30 with 30 s up means 08:00:00.
        // From a shutdown at 18:00 that is 14 h. From a last line at 17:30 it is 14.5 h less 1800
        // s, or 50400 s, which is the same time but with a variance.
        double off_s;
        double variance;
        std::size_t stretches;
        // In the fold over two boots, b2 began at 07:59:30, 32430 s before the fold's 17:00:00.
        // That leaves 24 h less 30 s since the install, all of it unknown, and nothing tells how
        // long b1 ran. A fold within the boot of the line before it loses nothing.
        bool lost; /* a fold hides the running of several boots */
    };
    const row rows[] = {
        {"a shutdown line: the night off to the second",
         {line("install", "2026-01-05 08:00:00", "b1", 60, 0), line("shutdown", "2026-01-05 18:00:00", "b1", 36060, 0),
          line("auto", "2026-01-06 08:00:30", "b2", 30, 0)},
         14 * HOUR, 0.0, 1, false},
        {"no shutdown line: off but for half the timer's hour, with its spread",
         {line("install", "2026-01-05 08:00:00", "b1", 60, 0), line("auto", "2026-01-05 17:30:00", "b1", 34260, 0),
          line("auto", "2026-01-06 08:00:30", "b2", 30, 0)},
         14.5 * HOUR - 1800, gap_variance, 1, false},
        {"two unknown nights keep an hour each",
         {line("install", "2026-01-05 08:00:00", "b1", 60, 0), line("auto", "2026-01-05 17:30:00", "b1", 34260, 0),
          line("auto", "2026-01-06 08:00:30", "b2", 30, 0), line("auto", "2026-01-06 17:30:00", "b2", 34200, 0),
          line("auto", "2026-01-07 08:00:30", "b3", 30, 0)},
         2 * (14.5 * HOUR - 1800), 2 * gap_variance, 2, false},
        {"asleep within one boot",
         {line("install", "2026-01-05 08:00:00", "b1", 60, 0), line("auto", "2026-01-05 20:00:00", "b1", 43260, 7200)},
         2 * HOUR, 0.0, 1, false},
        {"a boot's lines a minute apart: no stretch",
         {line("install", "2026-01-05 08:00:00", "b1", 60, 0), line("auto", "2026-01-05 09:00:00", "b1", 3660, 0)},
         0.0, 0.0, 0, false},
        {"version-1 lines: no time off known",
         {"install 2026-01-05 08:00:00.000 +0 0 0 0 0 +0", "auto 2026-01-06 08:00:00.000 +0 0 0 0 0 +0"}, 0.0, 0.0,
         0, false},
        {"a fold over two boots with no shutdown line: their running lost",
         {line("install", "2026-01-05 08:00:00", "b1", 60, 0), line("fold", "2026-01-06 17:00:00", "b2", 32430, 0)},
         24 * HOUR - 30 - 1800, gap_variance, 1, true},
        {"a fold within one boot, before its shutdown line",
         {line("install", "2026-01-05 08:00:00", "b1", 60, 0), line("fold", "2026-01-05 17:00:00", "b1", 32460, 0),
          line("shutdown", "2026-01-05 18:00:00", "b1", 36060, 0), line("auto", "2026-01-06 08:00:30", "b2", 30, 0)},
         14 * HOUR, 0.0, 1, false},
    };
    for (const row& item : rows) {
        SCOPED_TRACE(item.name);
        std::vector<journal_line> lines;
        for (const std::string& text : item.lines) {
            journal_line each = {};
            // A line that does not parse ends the whole test, since it would be a mistake in the
            // table and the sums after it would mean nothing.
            ASSERT_TRUE(read_journal_line(text.c_str(), &each)) << text;
            lines.push_back(each);
        }
        history_power power = {};
        std::vector<off_stretch> stretches;
        // The first line only sets the starting point and adds no time off, so the loop begins at
        // 1. Each later line is measured against what came before, so they must go in journal
        // order.
        history_power_start(&power, &lines.front(), epoch_seconds(&lines.front().reading, false));
        for (std::size_t index = 1; index < lines.size(); ++index) {
            history_power_add(&power, &lines[index], epoch_seconds(&lines[index].reading, false), &stretches);
        }
        EXPECT_NEAR(power.told.seconds, item.off_s, 1e-6);
        // A looser bound than for the seconds, as the variances run to millions.
        EXPECT_NEAR(power.told.variance, item.variance, 1e-3);
        EXPECT_EQ(stretches.size(), item.stretches);
        EXPECT_EQ(power.lost, item.lost);
        /* to the present moment, an hour on in the last boot: no more off */
        journal_line present = lines.back();
        // The latest reading in the table is at 20:00:00, so adding one stays within the day and
        // needs no carry into the date.
        present.reading.tm_hour = static_cast<std::int16_t>(present.reading.tm_hour + 1);
        // The same hour in milliseconds. Clock and uptime must move together, or the difference
        // would look like time off.
        present.uptime_ms += 3600000;
        time_off now = history_power_to(&power, &present);
        EXPECT_NEAR(now.seconds, item.off_s, 1e-6);
    }
}

}  // namespace
