// The journal's names beside the information file, the time moved by a
// step that a settled intent records, its lines, and the whole lines a
// damaged journal keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "journal/journal_file.h"
#include "journal/journal_path.h"
#include "journal/read_journal_line.h"
#include "journal/write_journal_line.h"
#include "runtime/stream.h"
#include "timecal/calendar.h"
#include "timecal/move_time.h"

namespace {

// Only a dot inside the file's own name starts an extension: the one in "dir.d/clock" belongs to
// the directory, and the one that opens ".inf" belongs to the name, so both get the new extension
// added. With several dots the last one counts. A replaced extension takes the case of the old
// one, ".INF" giving ".JNL", while an added one stays as passed, so "CLOCK" becomes "CLOCK.jnl".
TEST(JournalPath, ExtensionReplacedOrAdded) {
    struct row {
        const char* inf_file;
        const char* journal;
    };
    constexpr row rows[] = {
        {"skewadj.inf", "skewadj.jnl"},
        {"C:\\MISC\\SKEWADJ.INF", "C:\\MISC\\SKEWADJ.JNL"},
        {"A:SKEWADJ.INF", "A:SKEWADJ.JNL"},
        {"/var/lib/skewadj/skewadj.inf", "/var/lib/skewadj/skewadj.jnl"},
        {"clock", "clock.jnl"},
        {"dir.d/clock", "dir.d/clock.jnl"},
        {"C:\\DIR.D\\CLOCK", "C:\\DIR.D\\CLOCK.jnl"},
        {"a.b.inf", "a.b.jnl"},
        {".inf", ".inf.jnl"},
        {"dir/.inf", "dir/.inf.jnl"},
    };
    for (const row& item : rows) {
        char path[JOURNAL_PATH_SIZE];
        ASSERT_TRUE(journal_path(item.inf_file, ".jnl", path)) << item.inf_file;
        EXPECT_STREQ(path, item.journal) << item.inf_file;
    }
}

// The limit counts the ending NUL. Cut by one, the name has JOURNAL_PATH_SIZE - 5 characters;
// ".inf" gives way to ".jnl" and the path fills the buffer exactly, NUL included. The uncut name
// has no extension to give up, so adding four characters leaves no room for the NUL and
// journal_path returns false.
TEST(JournalPath, TooLongForTheJournalsName) {
    std::string long_name(JOURNAL_PATH_SIZE - 4, 'x');
    char path[JOURNAL_PATH_SIZE];
    EXPECT_TRUE(journal_path((long_name.substr(1) + ".inf").c_str(), ".jnl", path));
    EXPECT_FALSE(journal_path(long_name.c_str(), ".jnl", path));
}

// A move may pass midnight, a month's end or a year's end in either direction. From 23:59:30 on 31
// December, 32767 seconds are 9:06:07, which gives 09:05:37 on 1 January. Three days are 259200
// seconds, more than 16 bits hold, so the row keeps its seconds in 32.
TEST(MoveTime, AcrossDaysMonthsAndYears) {
    struct row {
        std::int16_t year, month, day, hour, minute, second;
        std::int32_t seconds;
        const char* after;
    };
    constexpr row rows[] = {
        {1993, 4, 2, 10, 0, 1, 86, "1993-04-02 10:01:27"},
        {1993, 4, 2, 10, 0, 1, -36001, "1993-04-02 00:00:00"},
        {1993, 4, 2, 0, 0, 0, -1, "1993-04-01 23:59:59"},
        {2026, 12, 31, 23, 59, 30, 32767, "2027-01-01 09:05:37"},
        {2027, 1, 1, 0, 0, 5, -32768, "2026-12-31 14:53:57"},
        {2100, 2, 28, 23, 0, 0, 3600, "2100-02-29 00:00:00"},
        {2100, 3, 1, 0, 30, 0, -3600, "2100-02-29 23:30:00"},
        {1993, 4, 2, 10, 0, 1, 3 * 86400, "1993-04-05 10:00:01"},
    };
    for (const row& item : rows) {
        time_record moment = {};
        make_tm(item.year, item.month, item.day, item.hour, item.minute, item.second, &moment);
        move_time(&moment, item.seconds);
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", moment.tm_year + 1900, moment.tm_mon + 1,
                      moment.tm_mday, moment.tm_hour, moment.tm_min, moment.tm_sec);
        EXPECT_STREQ(text, item.after) << item.seconds;
        // The text shows neither the day of the year nor the weekday, which move_time must carry
        // along as well. make_tm works them out afresh from the moved date and serves as the
        // measure.
        time_record made = {};
        make_tm(static_cast<std::int16_t>(moment.tm_year + 1900), static_cast<std::int16_t>(moment.tm_mon + 1),
                moment.tm_mday, moment.tm_hour, moment.tm_min, moment.tm_sec, &made);
        EXPECT_EQ(moment.tm_yday, made.tm_yday);
        EXPECT_EQ(moment.tm_wday, made.tm_wday);
    }
}

TEST(JournalLine, FieldsOfEachKind) {
    journal_line line = {};
    ASSERT_TRUE(read_journal_line(
        "intent 2026-12-31 23:59:59.250 -32768 -2.3e-05 0.5 -44.00000 7 -2 0a1b-c2 123456789012 manual", &line));
    EXPECT_EQ(line.kind, JOURNAL_INTENT);
    EXPECT_EQ(line.phase_ms, 250);
    EXPECT_EQ(line.step, -32768);
    EXPECT_DOUBLE_EQ(line.factor, -2.3e-05);
    EXPECT_EQ(line.runs, 7);
    EXPECT_EQ(line.auto_seconds, -2);
    EXPECT_STREQ(line.boot_id, "0a1b-c2");
    EXPECT_EQ(line.uptime_ms, 123456789012);
    EXPECT_EQ(line.operation, JOURNAL_MANUAL);
    ASSERT_TRUE(read_journal_line("undone 2026-12-31 23:59:59.250 +3600 0 0 0 7 -2 - - setting", &line));
    EXPECT_EQ(line.operation, JOURNAL_SETTING);
    ASSERT_TRUE(read_journal_line("setting 2026-12-31 23:59:59.250 +3600 -2.3e-05 0 0 7 -2", &line));
    EXPECT_EQ(line.kind, JOURNAL_SETTING);
    EXPECT_EQ(line.step, 3600);
    ASSERT_TRUE(read_journal_line("rate 2026-12-31 23:59:59.250 +0 -1.5e-05 0 0 7 -2", &line));
    EXPECT_EQ(line.kind, JOURNAL_RATE);
    EXPECT_DOUBLE_EQ(line.factor, -1.5e-05);
    // An hour line has dashes where the other kinds have three numbers, and reads with has_record
    // false. Neither form serves for the other: an auto line with dashes and an hour line with
    // zeros are both refused below.
    ASSERT_TRUE(read_journal_line("hour 2026-03-29 01:00:00.000 +3600 - - - 1 -2", &line));
    EXPECT_FALSE(line.has_record);
    // A kind the reader does not know is no error: it returns true with JOURNAL_UNKNOWN and asks
    // nothing of the rest of the line, so a journal that holds later kinds can still be read.
    ASSERT_TRUE(read_journal_line("later-kind anything at all", &line));
    EXPECT_EQ(line.kind, JOURNAL_UNKNOWN);
    // The rows pin down the form: single blanks between fields, three digits of milliseconds,
    // hours up to 23, a day that the month has, a sign on the step, a run count not below 0 and
    // seconds not below -2147483648. An intent gives boot id and uptime together or not at all,
    // and an id in capitals is refused.
    constexpr const char* refused[] = {
        "auto 2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2 more",
        "auto 2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 1",
        "auto 2026-01-06  08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2",
        "auto 2026-02-29 08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2",
        "auto 2026-01-06 24:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2",
        "auto 2026-01-06 08:00:00.00 -2 -2.3e-05 0.0123 -44 1 -2",
        "auto 2026-01-06 08:00:00.000 2 -2.3e-05 0.0123 -44 1 -2",
        "auto 2026-01-06 08:00:00.000 -2 inf 0.0123 -44 1 -2",
        "auto 2026-01-06 08:00:00.000 -2 - - - 1 -2",
        "hour 2026-01-06 08:00:00.000 +3600 0 0 0 1 -2",
        "auto 2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 -1 -2",
        "auto 2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2147483649",
        "intent 2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2 id - auto",
        "intent 2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2 - - hour",
        "intent 2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2 - - reset",
        "setting 2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2 - - manual",
        "intent 2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2 ID 5 auto",
        "",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(read_journal_line(text, &line)) << text;
        journal_line scratch = {};
        EXPECT_FALSE(check_journal_line(text, &scratch)) << text;
    }
}

std::string file_bytes(const std::string& path);

// The power history of version 2 on every kind: each line reads, and writes
// back byte for byte; a field out of its form, or a count of fields that
// fits neither version for the kind, is refused.
TEST(JournalLine, PowerHistoryReadsAndWritesBack) {
    // The values -9999 and -1 double as the expected flags: an asleep_ms of 0 or more means that
    // has_asleep must be set, and share_off works the same way for has_rates. They are marks of
    // this table; in the journal a dash says not known.
    struct row {
        const char* text;
        bool has_boot;
        std::int64_t asleep_ms;      /* -1: not known */
        std::int16_t temperature_dc; /* -9999: not known */
        double share_off;            /* -1: no rates */
    };
    // The temperature is held in tenths, so 41.5 reads as 415 and 3276.7 as 32767, the top of 16
    // bits; in -0.5 the sign must survive a whole part of 0 and give -5. Numbers are spelled with
    // the digits the writer gives, such as 0.01230000000000, for a shorter 0.0123 would be read
    // but could not come back byte for byte.
    constexpr row rows[] = {
        {"auto 2026-01-06 08:00:00.000 -2 -2.300000000000e-05 0.01230000000000 -44.00000 1 -2 0a1b-c2 123456789012 3600000 41.5", true, 3600000,
         415, -1},
        {"check 2026-01-06 08:00:00.000 +0 -2.300000000000e-05 0.01230000000000 0.4000000 1 -2 - - - -3.0", false, -1, -30, -1},
        {"shutdown 2026-01-06 18:00:00.000 +0 -2.300000000000e-05 0.01230000000000 -44.00000 1 -2 b 5 0 -0.5", true, 0, -5, -1},
        {"hour 2026-03-29 01:00:00.000 +3600 - - - 1 -2 b 5 - -", true, -1, -9999, -1},
        {"intent 2026-01-06 08:00:00.000 -2 -2.300000000000e-05 0.01230000000000 -44.00000 1 -2 b 5 0 - auto", true, 0, -9999, -1},
        {"undone 2026-01-06 08:00:00.000 +0 -2.300000000000e-05 0.01230000000000 -44.00000 1 -2 b 5 0 3276.7 rate", true, 0, 32767, -1},
        {"intent 2026-01-06 08:00:00.000 +0 -2.300000000000e-05 0.000000000000 0.000000 1 -2 b 5 0 -3276.7 rate -4.500000e-06 0.6512", true, 0, -32767,
         0.6512},
        {"rate 2026-01-06 08:00:00.000 +0 -2.300000000000e-05 0.000000000000 0.000000 1 -2 - - - - - -", false, -1, -9999, -1},
        {"rate 2026-01-06 08:00:00.000 +0 -2.300000000000e-05 0.000000000000 0.000000 1 -2 b 5 0 20.0 4.500000e-06 1.000", true, 0, 200, 1},
    };
    char pattern[] = "/tmp/skewadj-power-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/line";
    for (const row& item : rows) {
        journal_line line = {};
        ASSERT_TRUE(read_journal_line(item.text, &line)) << item.text;
        EXPECT_EQ(line.has_boot, item.has_boot) << item.text;
        EXPECT_EQ(line.has_asleep, item.asleep_ms >= 0) << item.text;
        if (line.has_asleep) {
            EXPECT_EQ(line.asleep_ms, item.asleep_ms) << item.text;
        }
        EXPECT_EQ(line.has_temperature, item.temperature_dc != -9999) << item.text;
        if (line.has_temperature) {
            EXPECT_EQ(line.temperature_dc, item.temperature_dc) << item.text;
        }
        EXPECT_EQ(line.has_rates, item.share_off >= 0) << item.text;
        if (line.has_rates) {
            EXPECT_DOUBLE_EQ(line.share_off, item.share_off) << item.text;
        }
        stream* file = stream_open(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        write_journal_line(&line, file);
        ASSERT_EQ(stream_close(file), 0);
        EXPECT_EQ(file_bytes(path), std::string(item.text) + "\r\n");
    }
    unlink(path.c_str());
    rmdir(pattern);

    // An intent in the form of version 1 has 12 fields, ending in boot id, uptime and operation.
    // It must still read, with the boot known and the flags of the later fields clear.
    journal_line line = {};
    ASSERT_TRUE(read_journal_line("intent 2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2 b 5 manual", &line));
    EXPECT_TRUE(line.has_boot);
    EXPECT_FALSE(line.has_asleep || line.has_temperature || line.has_rates);
    EXPECT_EQ(line.operation, JOURNAL_MANUAL);
    constexpr const char* record = "2026-01-06 08:00:00.000 -2 -2.3e-05 0.0123 -44 1 -2";
    // Fields are counted by kind. An auto line has 9 in version 1 and 13 in version 2, so one with
    // 12 is refused although an intent of version 1 has as many. A rate line of version 2 needs 15
    // and an intent for a rate 16, the two rates included, while an undone line stays at 14 even
    // for a rate. The two rates come together or not at all, the share lies from 0 to 1, and a
    // temperature of 3276.8 would be 32768 tenths, one too many for 16 bits.
    constexpr const char* refused[] = {
        "auto %s b 5 0",
        "auto %s b 5 0 41.5 x",
        "auto %s b - 0 -",
        "auto %s - 5 0 -",
        "auto %s b 5 -1 -",
        "auto %s b 5 +1 -",
        "auto %s b 5 0 41",
        "auto %s b 5 0 41.55",
        "auto %s b 5 0 +4.0",
        "auto %s b 5 0 .5",
        "auto %s b 5 0 -.5",
        "auto %s b 5 0 3276.8",
        "auto %s b 5 0 41,5",
        "check %s b 5 0 - auto",
        "intent %s b 5 0 - rate",
        "intent %s b 5 0 - auto - -",
        "undone %s b 5 0 - rate - -",
        "rate %s b 5 0 -",
        "rate %s - - - - 1e-06 -",
        "rate %s - - - - 1e-06 1.5",
        "rate %s - - - - 1e-06 -0.1",
        "rate %s - - - - inf 0.5",
    };
    for (const char* form : refused) {
        char text[JOURNAL_LINE_MAX];
        std::snprintf(text, sizeof text, form, record);
        EXPECT_FALSE(read_journal_line(text, &line)) << text;
        journal_line scratch = {};
        EXPECT_FALSE(check_journal_line(text, &scratch)) << text;
    }
}

// The check that leaves the numbers unconverted where they are surely
// finite takes exactly the numbers the conversion takes: at the largest
// double, and where the exponent wraps at 16 bits.
TEST(JournalLine, CheckTakesTheNumbersTheConversionTakes) {
    struct number_case {
        const char* number;
        bool taken;
    };
    // Whether a number is taken depends on its value, not its length: 27 digits with e282 can make
    // about 1.23e308 and fit, while 2.23e308 exceeds the largest double. The exponent counts
    // modulo 65536, so 1e65536 is read as 1e0 and taken, and in 1e-99999 it wraps to 31073, which
    // overflows and is refused. Odd spellings have a fixed answer too: -e5 is taken, e1 is not.
    constexpr number_case cases[] = {
        {"1.7976931348623157e308", true}, {"17976931348623157e292", true}, {"-1.7976931348623157e+308", true},
        {"1.8e308", false},               {"1e999", false},               {"0.5e32768", false},
        {"1e65536", true},                {"1e-65536", true},             {"0.0000000000000000000001e330", true},
        {"1e-99999", false},              {"9e-32768", true},             {"-e5", true},
        {"1.5e-05.e", true},              {"1.5e-05x", false},            {"+1", false},
        {"e1", false},                    {"-.", false},                  {"123456789012345678901234567e282", true},
        {"223456789012345678901234567e282", false},
    };
    // The number stands in the factor's place of an otherwise good auto line, so it alone decides
    // the answer.
    for (const number_case& item : cases) {
        std::string text = std::string("auto 2026-01-06 08:00:00.000 -2 ") + item.number + " 0.5 -44 1 -2";
        journal_line line = {};
        journal_line scratch = {};
        EXPECT_EQ(read_journal_line(text.c_str(), &line), item.taken) << item.number;
        EXPECT_EQ(check_journal_line(text.c_str(), &scratch), item.taken) << item.number;
        if (item.taken) {
            EXPECT_EQ(scratch.kind, JOURNAL_AUTO) << item.number;
        }
    }
}

// The bytes come back untranslated, with CR, NUL and Ctrl-Z among them. A file that cannot be
// opened gives "(none)", so a missing file is expected with the same comparison as a content. ch
// is an int because EOF must differ from the byte 255.
std::string file_bytes(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "(none)";
    int ch = 0;
    while ((ch = std::fgetc(file)) != EOF) bytes += static_cast<char>(ch);
    std::fclose(file);
    return bytes;
}

// A damaged journal is read for its whole lines: a line that fails its check
// is passed over wherever it is, a torn or too long one too, or one holding a
// NUL; a Ctrl-Z is a byte as any other. The run's totals and the intent they
// leave pending are theirs. Opened, the damaged journal is left as it was;
// at the first line written it is kept aside as it was and the new journal
// holds its whole lines, in order, then that line.
TEST(JournalOpen, DamagedJournalKeepsItsWholeLines) {
    // The sample lines tell one story: the intent carries the totals from before its step, 3 runs
    // and +20 seconds, and the completion those after it, 3 + 1 = 4 and 20 + 86 = 106. The later
    // intent therefore starts from 4 and +106.
    const std::string version = "skewadj journal 1\r\n";
    const std::string install = "install 1993-04-01 10:00:01.000 +0 0.001 0 0 0 +0\r\n";
    const std::string intent = "intent 1993-04-02 10:00:01.000 +86 0.001000000000000 0.4000000000000 86.00000 3 +20 sim-boot-1 502 auto\r\n";
    const std::string later = "intent 1993-04-03 10:00:01.000 -5 0.001000000000000 0.1000000000000 81.00000 4 +106 sim-boot-1 86400502 manual\r\n";
    const std::string completion = "auto 1993-04-02 10:00:01.000 +86 0.001 0.4 86 4 +106\r\n";
    const std::string hour = "hour 1993-04-02 11:00:00.000 +3600 - - - 3 +20\r\n";
    const std::string bad = "auto 1993-04-02 10:00:01.000 +86 not a line\r\n";
    struct row {
        const char* name;
        std::string text;
        std::string kept;            /* its whole lines */
        const std::string* pending;  /* null: none */
        std::int32_t runs;           /* the totals carried on */
        std::int32_t auto_seconds;
    };
    // An hour line leaves an intent pending, while a whole completion settles it. The completion
    // is spoiled by replacing its byte at index 36, the last zero of 0.001, and going on from
    // substr(37). The NUL comes from std::string(1, '\0'), as a literal appended as a C string
    // would end there. Cutting just the last byte of the intent leaves its CR without the LF,
    // which already makes the line torn; the totals then fall back to the install line's 0 and +0.
    const row rows[] = {
        {"a torn completion", version + install + intent + "auto 1993-04-02 10:0", install + intent, &intent, 3, 20},
        {"a bad line before", version + bad + install + intent, install + intent, &intent, 3, 20},
        {"the version line damaged", "skewadj jour\r\n" + install + intent, install + intent, &intent, 3, 20},
        {"no version line", install + bad + intent, install + intent, &intent, 3, 20},
        {"an hour, then a torn line", version + install + intent + hour + "undone 1993", install + intent + hour,
         &intent, 3, 20},
        {"a line too long", version + install + intent + "auto " + std::string(300, '1') + "\r\n", install + intent,
         &intent, 3, 20},
        {"a NUL after it", version + install + intent + std::string(1, '\0'), install + intent, &intent, 3, 20},
        {"a NUL in its completion", version + install + intent + "auto 1993-04-02 10:00:01.000 +86 0.0" +
                                        std::string(1, '\0') + completion.substr(37), install + intent, &intent, 3, 20},
        {"a Ctrl-Z in its completion", version + install + intent + "auto 1993-04-02 10:00:01.000 +86 0.0\x1a" +
                                           completion.substr(37), install + intent, &intent, 3, 20},
        {"the later of two", version + intent + bad + completion + later + "manual 19", intent + completion + later,
         &later, 4, 106},
        {"completed after a bad line", version + install + intent + bad + completion, install + intent + completion,
         nullptr, 4, 106},
        {"a kind to come kept", version + install + "a-kind-to-come 1 2\r\n" + bad, install + "a-kind-to-come 1 2\r\n",
         nullptr, 0, 0},
        {"the intent itself torn", version + install + intent.substr(0, intent.size() - 1), install, nullptr, 0, 0},
        {"nothing but a Ctrl-Z", "\x1a", "", nullptr, 0, 0},
    };
    char pattern[] = "/tmp/skewadj-journal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    const std::string inf_file = directory + "/skewadj.inf";
    const std::string hour_text = "hour 1993-04-05 10:00:00.000 +3600 - - - 0 +0";
    for (const row& item : rows) {
        FILE* file = std::fopen((directory + "/skewadj.jnl").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(item.text.data(), 1, item.text.size(), file);
        std::fclose(file);
        journal_state journal = {};
        journal_open(inf_file.c_str(), true, &journal);
        ASSERT_NE(journal.file, nullptr) << item.name;
        EXPECT_EQ(journal.has_pending, item.pending != nullptr) << item.name;
        if (item.pending != nullptr) {
            journal_line expected = {};
            // read_journal_line takes a line without its ending, hence the two bytes off for CR
            // LF. The step is enough to tell the sample intents apart, +86 against -5.
            ASSERT_TRUE(read_journal_line(item.pending->substr(0, item.pending->size() - 2).c_str(), &expected));
            EXPECT_EQ(journal.pending.step, expected.step) << item.name;
        }
        EXPECT_EQ(journal.runs, item.runs) << item.name;
        EXPECT_EQ(journal.auto_seconds, item.auto_seconds) << item.name;
        EXPECT_EQ(file_bytes(directory + "/skewadj.jnl"), item.text) << item.name;
        EXPECT_EQ(file_bytes(directory + "/skewadj.bad"), "(none)") << item.name;
        journal_line line = {};
        ASSERT_TRUE(read_journal_line(hour_text.c_str(), &line));
        // The line was read with the totals 0 and +0, but journal_append writes the journal's own:
        // after a lone intent they are 3 and +20. That is why the expected text drops the last
        // four characters, "0 +0", and puts the row's totals in their place.
        journal_append(&journal, &line);
        journal_close(&journal);
        // begun again in this build's version, the hour line read from
        // version 1 without a power history
        std::string want = "skewadj journal 2\r\n" + item.kept + hour_text.substr(0, hour_text.size() - 4);
        want += std::to_string(item.runs);
        want += " +";
        want += std::to_string(item.auto_seconds);
        want += " - - - -\r\n";
        // The kept lines must be carried over as they stood, not written anew: the install line
        // keeps its short 0.001, where the writer would spell out more digits.
        EXPECT_EQ(file_bytes(directory + "/skewadj.jnl"), want) << item.name;
        EXPECT_EQ(file_bytes(directory + "/skewadj.bad"), item.text) << item.name;
        EXPECT_EQ(file_bytes(directory + "/skewadj.jnt"), "(none)") << item.name;
        // The next row expects no skewadj.bad before its first append, so this one must go. The
        // journal itself can stay, as opening it with "wb" empties it.
        unlink((directory + "/skewadj.bad").c_str());
    }
    unlink((directory + "/skewadj.jnl").c_str());
    rmdir(pattern);
}

}  // namespace
