// The clock's history read from the journal: a table of small journals, each
// with the entries it must give since the last install or setting, the error
// each implies had the RTC never been stepped, the counts of corrections and
// of lines not understood, and the journals that cannot be read at all.
#include <gtest/gtest.h>

#include "support/temp_file_test.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "model/drift_history.h"
#include "journal/journal_line.h"

namespace {

// Offsets in the table are written as multiples of this, which works because neither the UTC cases
// nor the fixed five-hour zone has a day of 23 or 25 hours.
constexpr double DAY = 86400.0;
constexpr double START = 1799049600.0; /* 2027-01-04 08:00:00 UTC */
// Must agree with the "EST5" zone set in SetUp. A local reading of 08:00:00 is then 13:00:00 UTC,
// so the install that lies at 0 in the UTC cases lies at 18000 s when the RTC keeps local time.
constexpr double EST = 5 * 3600.0;      /* a local time five hours behind UTC, no summer time */

// One entry the reader must give back. Rows fill it by position, so a new field or a changed order
// has to be carried through every row and through the comparison in check.
struct expected_entry {
    int kind;
    // The reading as the journal has it, cut to whole seconds and never shifted by the zone. The
    // line at 08:00:00.250 gives "08:00:00" here, while its quarter second shows up in
    // since_start.
    const char* when;
    double since_start; /* seconds from START to the entry's moment, UTC */
    long step;
    // The sum of the steps so far with its sign turned, counted from the entry that begins the
    // history, which itself stands at 0. Steps of -5, -5, -4, -7 and +1 give 5, 10, 14, 21 and 20.
    // A setting's own +3600 is left out of the sum, so the -1 after it gives 1.
    double uncorrected;
};

struct history_case {
    const char* name;
    std::vector<std::string> lines; /* each written with its line end: CR LF, then LF alone */
    // Has no line end unless the text brings one, which is how a torn last line is made. Such a
    // line is not used even if its text is whole: VERSION as the tail of an otherwise empty
    // journal gives HISTORY_UNKNOWN and one skipped line.
    const char* tail;               /* written after them as it stands */
    bool local;
    int status;
    // Only what follows the last install or setting, that line included. Stays empty when the
    // status is not HISTORY_READ, and also for a journal holding just its version line.
    std::vector<expected_entry> entries;
    // Counted over the whole journal, not from the last install or setting. The case with a second
    // install has one manual line on each side of it and expects 2, though its entries show only
    // the later one.
    long manual_count;
    // Also counted over the whole journal. A fold counts for the steps it replaces, so a fold of
    // 16 and one automatic step after it make 17. An automatic line with a step of +0 is neither
    // counted nor given an entry.
    long auto_count;
    // Counts empty, overlong and torn lines, impossible dates such as 30 February, a missing field
    // and a doubled blank. The damaged journal has six such lines and a torn tail, hence 7. A
    // well-placed but unknown kind does not count, nor does a complete first line that is not the
    // expected version.
    long lines_skipped;
};

const char* const VERSION = "skewadj journal 1";
const char* const INSTALL = "install 2027-01-04 08:00:00.000 +0 0 0 0 0 +0";

// The RTC gains: two automatic steps of -5 s, a correction by hand of -4 s,
// one more automatic step of -7 s and a correction of +1 s.
const std::vector<std::string> DRIFTING = {
    VERSION,
    INSTALL,
    "auto 2027-01-05 08:00:00.000 -5 -5.787037037037e-05 0 0 1 -5",
    "auto 2027-01-06 08:00:00.000 -5 -5.787037037037e-05 0 0 2 -10",
    "manual 2027-01-07 08:00:00.250 -4 -7.330246913580e-05 0 0 2 -10",
    "auto 2027-01-08 08:00:00.000 -7 -7.330246913580e-05 0.3 0 3 -17",
    "manual 2027-01-09 08:00:00.000 +1 -6.944444444444e-05 0 0 3 -17",
};
// Shared by the plain case and by the one with hour steps, intents and resets mixed in: equal
// expectations for both are what prove that those extra lines change nothing.
const std::vector<expected_entry> DRIFTING_ENTRIES = {
    {ENTRY_INSTALL, "2027-01-04 08:00:00", 0, 0, 0},
    {ENTRY_AUTO, "2027-01-05 08:00:00", DAY, -5, 5},
    {ENTRY_AUTO, "2027-01-06 08:00:00", 2 * DAY, -5, 10},
    {ENTRY_MANUAL, "2027-01-07 08:00:00", 3 * DAY + 0.25, -4, 14},
    {ENTRY_AUTO, "2027-01-08 08:00:00", 4 * DAY, -7, 21},
    {ENTRY_MANUAL, "2027-01-09 08:00:00", 5 * DAY, 1, 20},
};

// The same with every local moment five hours later in UTC.
std::vector<expected_entry> in_local_time(std::vector<expected_entry> entries) {
    // The entries came in by value, so the shift touches a copy and the shared UTC table stays as
    // it was for the other cases.
    for (expected_entry& entry : entries) entry.since_start += EST;
    return entries;
}

// The journal bytes: each line with its CR LF (or only LF), then the tail.
std::string journal_bytes(const history_case& item, const char* line_end) {
    // An empty string among the lines still gets its line end and so becomes a blank line in the
    // file, while an empty list with an empty tail gives a file of no bytes.
    std::string bytes;
    for (const std::string& line : item.lines) bytes += line + line_end;
    return bytes + item.tail;
}

// Gives each test a journal path in the temporary directory and a fixed time zone. The zone
// belongs to the whole process, so it is saved before the test and put back after it; otherwise
// later tests in the same program would run five hours off.
class DriftHistoryTest : public TempFileTest {
protected:
    void SetUp() override {
        // The base goes first because the journal's path is built from its directory.
        TempFileTest::SetUp();
        journal = directory + "/skewadj.jnl";
        const char* zone = std::getenv("TZ");
        had_zone = zone != nullptr;
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        if (had_zone) old_zone = zone;
        // The POSIX form: a name and five hours west of UTC. With no second name there is no
        // summer time, so the shift is the same at every date in the table.
        setenv("TZ", "EST5", 1);
        // Makes the C library take up the changed TZ now; not every conversion function is bound
        // to look at it again by itself.
        tzset();
    }
    void TearDown() override {
        // A variable that was unset is removed again, not set to an empty string, since the two
        // can mean different zones.
        if (had_zone) {
            setenv("TZ", old_zone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        TempFileTest::TearDown();
    }
    void write_journal(const std::string& bytes) const {
        // Binary keeps CR LF and LF as given on any platform. Truncating matters because all cases
        // write to the same path, and a shorter journal would otherwise keep the end of a longer
        // one. The stream closes on return, so the bytes are in the file before it is read.
        std::ofstream out(journal, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    void check(const history_case& item, const char* line_end) const {
        write_journal(journal_bytes(item, line_end));
        drift_history history = {};
        // A failed ASSERT leaves only this function, so the loop in the test goes on to the next
        // journal.
        ASSERT_EQ(read_drift_history(journal, item.local, &history), item.status);
        EXPECT_EQ(history.path, journal);
        EXPECT_EQ(history.manual_count, item.manual_count);
        EXPECT_EQ(history.auto_count, item.auto_count);
        EXPECT_EQ(history.lines_skipped, item.lines_skipped);
        // Has to stop here on a mismatch, because the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(history.entries.size(), item.entries.size());
        for (std::size_t index = 0; index < item.entries.size(); ++index) {
            SCOPED_TRACE(testing::Message() << "entry " << index);
            const history_entry& entry = history.entries[index];
            const expected_entry& expected = item.entries[index];
            EXPECT_EQ(entry.kind, expected.kind);
            EXPECT_EQ(entry.when, expected.when);
            // Taking START off leaves small numbers that are easy to read in a failure. The
            // quarter second is exact in binary, so nothing is lost at this size.
            EXPECT_DOUBLE_EQ(entry.at - START, expected.since_start);
            EXPECT_EQ(entry.step, expected.step);
            EXPECT_DOUBLE_EQ(entry.uncorrected, expected.uncorrected);
        }
    }
    std::string journal;
    bool had_zone = false;
    std::string old_zone;
};

TEST_F(DriftHistoryTest, TableOfJournals) {
    // Each row is a whole journal with everything it must yield. Rows that end in HISTORY_UNKNOWN
    // show that the first line must match exactly: another number, a trailing blank, an install
    // line in its place or no line at all each refuse the file, even where a good install line
    // follows.
    const history_case cases[] = {
        {"automatic steps and corrections by hand since the install", DRIFTING, "", false, HISTORY_READ,
         DRIFTING_ENTRIES, 2, 3, 0},
        {"an RTC keeping local time", DRIFTING, "", true, HISTORY_READ, in_local_time(DRIFTING_ENTRIES), 2, 3, 0},
        {"hour steps, intents, undone steps, resets and kinds not known move nothing",
         {
             VERSION,
             INSTALL,
             "hour 2027-01-04 20:00:00.000 +3600 - - - 0 +0",
             "intent 2027-01-05 08:00:00.000 -5 0 0 0 0 +0 sim-boot-1 86401502 auto",
             "auto 2027-01-05 08:00:00.000 -5 -5.787037037037e-05 0 0 1 -5",
             "intent 2027-01-05 12:00:00.000 -30 0 0 0 1 -5 - - manual",
             "undone 2027-01-05 12:00:00.000 -30 0 0 0 1 -5 - - manual",
             "auto 2027-01-06 08:00:00.000 -5 -5.787037037037e-05 0 0 2 -10",
             "rtcnote 2027-01-06 09:00:00.000 +99 - - - 7 +99",
             "manual 2027-01-07 08:00:00.250 -4 -7.330246913580e-05 0 0 2 -10",
             "reset 2027-01-07 09:00:00.000 +0 -7.330246913580e-05 0 0 2 -10",
             "auto 2027-01-08 08:00:00.000 -7 -7.330246913580e-05 0.3 0 3 -17",
             "auto 2027-01-08 20:00:00.000 +0 -7.330246913580e-05 0.6 0 3 -17",
             "hour 2027-01-09 01:00:00.000 -3600 - - - 3 -17",
             "manual 2027-01-09 08:00:00.000 +1 -6.944444444444e-05 0 0 3 -17",
         },
         "", false, HISTORY_READ, DRIFTING_ENTRIES, 2, 3, 0},
        {"a new install begins the history again",
         {
             VERSION,
             "install 2026-06-01 08:00:00.000 +0 0 0 0 0 +0",
             "auto 2026-06-02 08:00:00.000 -5 0 0 0 1 -5",
             "manual 2026-06-03 08:00:00.000 -3 0 0 0 1 -5",
             "install 2027-01-04 08:00:00.000 +0 0 0 0 1 -5",
             "auto 2027-01-05 08:00:00.000 -2 0 0 0 2 -7",
             "manual 2027-01-06 08:00:00.000 -1 0 0 0 2 -7",
         },
         "", false, HISTORY_READ,
         {
             {ENTRY_INSTALL, "2027-01-04 08:00:00", 0, 0, 0},
             {ENTRY_AUTO, "2027-01-05 08:00:00", DAY, -2, 2},
             {ENTRY_MANUAL, "2027-01-06 08:00:00", 2 * DAY, -1, 3},
         },
         2, 2, 0},
        {"a setting begins it again, its own step no drift",
         {
             VERSION,
             INSTALL,
             "auto 2027-01-05 08:00:00.000 -5 0 0 0 1 -5",
             "manual 2027-01-10 08:00:00.000 -3 0 0 0 1 -5",
             "setting 2027-02-01 08:00:00.000 +3600 0 0 0 1 -5",
             "auto 2027-02-02 08:00:00.000 -1 0 0 0 2 -6",
             "manual 2027-02-05 08:00:00.000 -2 0 0 0 2 -6",
         },
         "", false, HISTORY_READ,
         {
             {ENTRY_SETTING, "2027-02-01 08:00:00", 28 * DAY, 3600, 0},
             {ENTRY_AUTO, "2027-02-02 08:00:00", 29 * DAY, -1, 1},
             {ENTRY_MANUAL, "2027-02-05 08:00:00", 32 * DAY, -2, 3},
         },
         2, 2, 0},
        {"a fold line stands for the automatic steps folded into it",
         {
             VERSION,
             INSTALL,
             "fold 2027-01-20 08:00:00.000 -40 0 0 0 16 -40",
             "manual 2027-01-21 08:00:00.000 -2 0 0 0 16 -40",
             "auto 2027-01-22 08:00:00.000 -3 0 0 0 17 -43",
         },
         "", false, HISTORY_READ,
         {
             {ENTRY_INSTALL, "2027-01-04 08:00:00", 0, 0, 0},
             {ENTRY_FOLD, "2027-01-20 08:00:00", 16 * DAY, -40, 40},
             {ENTRY_MANUAL, "2027-01-21 08:00:00", 17 * DAY, -2, 42},
             {ENTRY_AUTO, "2027-01-22 08:00:00", 18 * DAY, -3, 45},
         },
         1, 17, 0},
        {"a journal begun with no install: its steps from the start",
         {
             VERSION,
             "auto 2027-01-05 08:00:00.000 +4 0 0 0 1 +4",
             "manual 2027-01-07 08:00:00.000 +3 0 0 0 1 +4",
         },
         "", false, HISTORY_READ,
         {
             {ENTRY_AUTO, "2027-01-05 08:00:00", DAY, 4, -4},
             {ENTRY_MANUAL, "2027-01-07 08:00:00", 3 * DAY, 3, -7},
         },
         1, 1, 0},
        {"damaged lines and a torn last line left out and counted",
         {
             VERSION,
             INSTALL,
             "auto is not a line",
             "auto 2027-01-05 08:00:00.000 -5 0 0 0 1 -5",
             "manual 2027-01-07 08:00:00.000 -4 0 0 0 1",
             "manual 2027-02-30 08:00:00.000 -4 0 0 0 1 -5",
             "manual  2027-01-07 08:00:00.000 -4 0 0 0 1 -5",
             "",
             std::string(JOURNAL_LINE_MAX + 1, 'x'),
             "manual 2027-01-07 08:00:00.000 -4 0 0 0 1 -5",
         },
         "manual 2027-01-10 08:00:00.000 -40", false, HISTORY_READ,
         {
             {ENTRY_INSTALL, "2027-01-04 08:00:00", 0, 0, 0},
             {ENTRY_AUTO, "2027-01-05 08:00:00", DAY, -5, 5},
             {ENTRY_MANUAL, "2027-01-07 08:00:00", 3 * DAY, -4, 9},
         },
         1, 1, 7},
        {"a kind not known is passed over, not counted", {VERSION, INSTALL, "rtcnote anything at all"}, "", false,
         HISTORY_READ, {{ENTRY_INSTALL, "2027-01-04 08:00:00", 0, 0, 0}}, 0, 0, 0},
        {"the version line alone", {VERSION}, "", false, HISTORY_READ, {}, 0, 0, 0},
        {"the version line torn", {}, VERSION, false, HISTORY_UNKNOWN, {}, 0, 0, 1},
        {"a version to come", {"skewadj journal 3", INSTALL}, "", false, HISTORY_UNKNOWN, {}, 0, 0, 0},
        {"the version line with a blank after it", {"skewadj journal 1 ", INSTALL}, "", false, HISTORY_UNKNOWN, {}, 0,
         0, 0},
        {"no version line", {INSTALL}, "", false, HISTORY_UNKNOWN, {}, 0, 0, 0},
        {"an empty file", {}, "", false, HISTORY_UNKNOWN, {}, 0, 0, 0},
    };
    for (const history_case& item : cases) {
        SCOPED_TRACE(item.name);
        {
            // The inner blocks end each trace before the next begins, so a failure names just one
            // line ending.
            SCOPED_TRACE("CR LF");
            check(item, "\r\n");
        }
        {
            SCOPED_TRACE("LF");
            check(item, "\n");
        }
    }
}

// The history is filled with an entry and a skip count beforehand, to prove that a failed read
// clears old contents and does not leave them to be taken for the journal's. The path is still
// reported. No journal is written in this test, so the file is absent.
TEST_F(DriftHistoryTest, NoJournal) {
    drift_history history = {};
    history.entries.push_back({ENTRY_MANUAL, "2027-01-04 08:00:00", START, -1, 1});
    history.lines_skipped = 3;
    EXPECT_EQ(read_drift_history(journal, false, &history), HISTORY_NO_JOURNAL);
    EXPECT_EQ(history.path, journal);
    EXPECT_TRUE(history.entries.empty());
    EXPECT_EQ(history.lines_skipped, 0);
    /* a path too long for a journal beside the file is none */
    EXPECT_EQ(read_drift_history("", false, &history), HISTORY_NO_JOURNAL);
}

}  // namespace
