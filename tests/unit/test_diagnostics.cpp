/*
 * Checks the text that the dump of a time record and the questions that fill one exchange with the
 * standard descriptors. Each test puts temporary files in place of the descriptors, makes the
 * call, flushes the runtime's stream, puts the output descriptor back and only then checks the
 * results. The flush must come before the descriptor goes back, or text still held in the stream
 * would miss the temporary file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "runtime/stream.h"
#include "support/swapped_descriptor.h"
#include "timecal/calendar.h"
#include "timecal/dump_tm.h"
#include "timecal/prompt_tm.h"

namespace {

TEST(Diagnostics, DumpTmWritesElevenLinesWeekdayLast) {
    time_record record{};
    make_tm(1993, 12, 31, 23, 59, 30, &record);
    swapped_descriptor error_output(2, "");
    dump_tm("year end", &record);
    stream_flush(std_err);
    error_output.restore();
    // Month and day of the year count from 0, so 31 December is month 11 and day 364 of a common
    // year; weekday 5 is Friday.
    EXPECT_EQ(error_output.contents(),
              "dump_tm for year end\n"
              "tm_sec = 30\ntm_min = 59\ntm_hour = 23\ntm_mday = 31\ntm_mon = 11\n"
              "tm_year = 93\ntm_yday = 364\ntm_isdst = 0\ntm_hsec = 0\ntm_wday = 5\n");
}

// Answers are split at blanks as well as line ends: in "29 x" the 29 answers the day and the x is
// refused as the hour, so Hour?: appears twice.
struct prompt_case {
    const char* answers;
    std::int16_t fields[6]; /* year, month, day, hour, minute, second */
    const char* prompts;
};

constexpr const char* ALL_PROMPTS = "Year?:Month?:Day?:Hour?:Min?:Sec?:";

// Answers as typed; a non-number asks again, the end of the input leaves
// every unanswered field 0.
const prompt_case prompt_cases[] = {
    {"1996\n2\n29\n12\n0\n0\n", {1996, 2, 29, 12, 0, 0}, ALL_PROMPTS},
    {"1996 2 29 12 0 0", {1996, 2, 29, 12, 0, 0}, ALL_PROMPTS},
    {"1996\nfeb\n2\n29 x\n12 0 0\n", {1996, 2, 29, 12, 0, 0}, "Year?:Month?:Month?:Day?:Hour?:Hour?:Min?:Sec?:"},
    {"2001\n3\n", {2001, 3, 0, 0, 0, 0}, ALL_PROMPTS},
    {"", {0, 0, 0, 0, 0, 0}, ALL_PROMPTS},
    {"1999\nJanuary", {1999, 0, 0, 0, 0, 0}, "Year?:Month?:Month?:Day?:Hour?:Min?:Sec?:"},
    /* one question again for a whole line of more than a field's 127 characters */
    {"1996\nzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"
     "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz z\n"
     "2\n29\n12\n0\n0\n",
     {1996, 2, 29, 12, 0, 0},
     "Year?:Month?:Month?:Day?:Hour?:Min?:Sec?:"},
};

TEST(Diagnostics, PromptTmBuildsTheRecordFromTheAnswers) {
    for (const prompt_case& row : prompt_cases) {
        swapped_descriptor input(0, row.answers);
        swapped_descriptor output(1, "");
        // Must follow the swap, since std_in is one stream shared by all rows and an earlier row
        // may have read it to its end.
        stream_seek(std_in, 0);
        time_record record{};
        time_record* result = prompt_tm(&record);
        stream_flush(std_out);
        // Restored before the checks so that gtest's failure messages reach the real standard
        // output.
        output.restore();
        EXPECT_EQ(result, &record);
        EXPECT_EQ(output.contents(), row.prompts) << row.answers;
        time_record expected{};
        // Taking the expected record from make_tm gives the derived day of the year and weekday
        // even for incomplete dates, such as day 0 of March 2001.
        make_tm(row.fields[0], row.fields[1], row.fields[2], row.fields[3], row.fields[4], row.fields[5], &expected);
        EXPECT_EQ(record.tm_year, expected.tm_year) << row.answers;
        EXPECT_EQ(record.tm_mon, expected.tm_mon) << row.answers;
        EXPECT_EQ(record.tm_mday, expected.tm_mday) << row.answers;
        EXPECT_EQ(record.tm_hour, expected.tm_hour) << row.answers;
        EXPECT_EQ(record.tm_min, expected.tm_min) << row.answers;
        EXPECT_EQ(record.tm_sec, expected.tm_sec) << row.answers;
        EXPECT_EQ(record.tm_yday, expected.tm_yday) << row.answers;
        EXPECT_EQ(record.tm_wday, expected.tm_wday) << row.answers;
    }
}

TEST(Diagnostics, PromptTmLeapDay) {
    swapped_descriptor input(0, "1996\n2\n29\n12\n0\n0\n");
    swapped_descriptor output(1, "");
    stream_seek(std_in, 0);
    time_record record{};
    prompt_tm(&record);
    stream_flush(std_out);
    output.restore();
    EXPECT_EQ(record.tm_mon, 1);
    // Written out here rather than taken from make_tm: 31 days of January and 28 of February come
    // before the 29th, which gives 59; weekday 4 is Thursday.
    EXPECT_EQ(record.tm_yday, 59);
    EXPECT_EQ(record.tm_wday, 4);
    EXPECT_EQ(record.tm_isdst, 0);
    EXPECT_EQ(record.tm_hsec, 0);
}

}  // namespace
