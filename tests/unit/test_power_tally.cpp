// The time between two lines of the journal, told as running, off and
// unknown by the power history of the lines between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/power_tally.h"
#include "journal/read_journal_line.h"

namespace {

// A line of version 2 at the reading, of the boot, uptime and time asleep
// given in seconds.
std::string line(const char* kind, const char* reading, const char* boot, long uptime_s, long asleep_s) {
    // Uptime and time asleep are turned into the milliseconds the journal holds, 30 s becoming
    // 30000, and the closing dash leaves the temperature unknown.
    return std::string(kind) + " " + reading + ".000 +0 0 0 0 0 +0 " + boot + " " + std::to_string(uptime_s * 1000) +
           " " + std::to_string(asleep_s * 1000) + " -";
}

// Within one boot, growth of the time asleep counts as off: 66000 - 600 = 65400 s, and the rest of
// the 24 hours as running. Between boots the new uptime dates the start, so a first line at
// 08:00:30 with 30 s up means a start at 08:00:00. The gap back to the old boot's last line is off
// after a shutdown line, 17:00 to 08:00 or 15 hours, and unknown otherwise.
TEST(PowerTally, TableOfJournals) {
    constexpr long HOUR = 3600;
    struct row {
        const char* name;
        std::vector<std::string> lines;  /* the first is the span's start, the last its end */
        // In every row the three add up to the time between the first and the last reading, or to
        // 0 when the end comes before the start.
        double running_s, off_s, unknown_s;
        // False when a line of a known kind in the span lacks its boot; the whole span then counts
        // as running, not as unknown. A line of a kind to come does not clear it.
        bool known;
    };
    // In the last row the time asleep grows by 4000 s while the readings are only 3600 s apart, so
    // off is held to 3600 and running to 0.
    const row rows[] = {
        {"one boot, awake",
         {line("auto", "2026-01-05 08:00:00", "b1", HOUR, 0), line("auto", "2026-01-05 09:00:00", "b1", 2 * HOUR, 0),
          line("check", "2026-01-05 12:00:00", "b1", 5 * HOUR, 0)},
         4 * HOUR, 0, 0, true},
        {"one boot, asleep twice",
         {line("auto", "2026-01-05 08:00:00", "b1", HOUR, 600), line("auto", "2026-01-05 12:00:00", "b1", 5 * HOUR, 2400),
          line("auto", "2026-01-06 08:00:00", "b1", 25 * HOUR, 66000)},
         24 * HOUR - 65400, 65400, 0, true},
        {"two boots, a shutdown line between",
         {line("auto", "2026-01-05 08:00:00", "b1", HOUR, 0), line("shutdown", "2026-01-05 17:00:00", "b1", 10 * HOUR, 0),
          line("auto", "2026-01-06 08:00:30", "b2", 30, 0)},
         9 * HOUR + 30, 15 * HOUR, 0, true},
        {"two boots, no shutdown line",
         {line("auto", "2026-01-05 08:00:00", "b1", HOUR, 0), line("auto", "2026-01-05 16:00:00", "b1", 9 * HOUR, 0),
          line("auto", "2026-01-06 08:00:30", "b2", 30, 0)},
         8 * HOUR + 30, 0, 16 * HOUR, true},
        {"the new boot asleep before its first line",
         {line("shutdown", "2026-01-05 17:00:00", "b1", 10 * HOUR, 0),
          line("auto", "2026-01-06 10:00:00", "b2", 3 * HOUR, 2 * HOUR)},
         HOUR, 16 * HOUR, 0, true},
        {"several boots, the present moment the end",
         {line("install", "2026-01-05 08:00:00", "b1", 60, 0), line("shutdown", "2026-01-05 18:00:00", "b1", 36060, 0),
          line("auto", "2026-01-06 08:00:00", "b2", 60, 0), line("auto", "2026-01-06 20:00:00", "b2", 43260, 1800),
          "a-kind-to-come 2026-01-06 21:00:00.000 and more", line("auto", "2026-01-08 09:00:00", "b3", 3600, 0),
          line("now", "2026-01-08 11:00:00", "b3", 3 * HOUR, 0)},
         10 * HOUR + 60 + 12 * HOUR - 1800 + 3 * HOUR, 14 * HOUR - 60 + 1800, 36 * HOUR, true},
        {"version 1 throughout",
         {"install 2026-01-05 08:00:00.000 +0 0 0 0 0 +0", "auto 2026-01-06 08:00:00.000 +0 0 0 0 0 +0"},
         24 * HOUR, 0, 0, false},
        {"a version-1 line among version 2's",
         {line("auto", "2026-01-05 08:00:00", "b1", HOUR, 0), "check 2026-01-05 17:00:00.000 +0 0 0 0 0 +0",
          line("auto", "2026-01-06 08:00:00", "b2", 60, 0)},
         24 * HOUR, 0, 0, false},
        {"an intent of version 1, no boot",
         {line("auto", "2026-01-05 08:00:00", "b1", HOUR, 0),
          "intent 2026-01-05 09:00:00.000 +0 0 0 0 0 +0 - - auto", line("auto", "2026-01-05 10:00:00", "b1", 3 * HOUR, 0)},
         2 * HOUR, 0, 0, false},
        {"an end before the start",
         {line("auto", "2026-01-05 08:00:00", "b1", HOUR, 0), line("auto", "2026-01-05 07:00:00", "b1", 2 * HOUR, 0)},
         0, 0, 0, true},
        {"clocks that tell more off than the readings hold",
         {line("auto", "2026-01-05 08:00:00", "b1", HOUR, 0), line("auto", "2026-01-05 09:00:00", "b1", 2 * HOUR, 4000)},
         0, HOUR, 0, true},
    };
    for (const row& item : rows) {
        std::vector<journal_line> lines(item.lines.size());
        for (std::size_t at = 0; at < lines.size(); ++at) {
            std::string text = item.lines[at];
            // An end that is the present moment, and not a journal line, is spelled "now" in the
            // table; it is read as an auto line to get the same fields.
            if (text.rfind("now ", 0) == 0) text = "auto" + text.substr(3);
            ASSERT_TRUE(read_journal_line(text.c_str(), &lines[at])) << item.name << ": " << text;
        }
        power_tally tally = {};
        power_tally_start(&tally, &lines.front());
        // The first line opens the tally and the last one closes it, so only those between are
        // added, in order; with two lines there are none.
        for (std::size_t at = 1; at + 1 < lines.size(); ++at) power_tally_add(&tally, &lines[at]);
        power_span span = {};
        power_tally_end(&tally, &lines.back(), &span);
        EXPECT_EQ(span.known, item.known) << item.name;
        EXPECT_DOUBLE_EQ(span.running_s, item.running_s) << item.name;
        EXPECT_DOUBLE_EQ(span.off_s, item.off_s) << item.name;
        EXPECT_DOUBLE_EQ(span.unknown_s, item.unknown_s) << item.name;
    }
}

}  // namespace
