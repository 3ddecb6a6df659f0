#include "talk/guided_comparison.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "model/clock_comparison.h"
#include "model/drift_history.h"
#include "model/expected_error.h"
#include "infofile/read_inf_record.h"
#include "machine/clock_requests.h"
#include "machine/machine_ops.h"
#include "machine/regs.h"
#include "talk/record_check.h"
#include "talk/reference_line.h"
#include "report/report_text.h"
#include "model/rtc_at_moment.h"
#include "run/exit_codes.h"
#include "runtime/stream.h"
#include "report/shell_word.h"
#include "talk/tell.h"
#include "timecal/read_rtc_tm.h"

namespace {

/* longer than any time of day with blanks around it */
constexpr int LINE_SIZE = 128;

// The standard error stream is where the dialogue is held.
void say(const std::string& text) { tell(text); }

std::string typing_hint(bool local) {
    return formatted("type the time it is about to show, in %s as the RTC keeps it (HH:MM or\n"
                     "HH:MM:SS), and press Enter at the moment it shows that time.\n",
                     local ? "local time" : "UTC");
}

// One line of the standard input without its newline, or false once the
// input has ended. A line too long for the buffer is read to its end and
// given as a line that fits no form.
bool read_line(char* line, bool* whole) {
    if (std::fgets(line, LINE_SIZE, stdin) == nullptr) return false;
    char* newline = std::strchr(line, '\n');
    *whole = newline != nullptr || std::feof(stdin) != 0;
    if (newline != nullptr) *newline = '\0';
    if (!*whole) {
        int rest = 0;
        while ((rest = std::getchar()) != EOF && rest != '\n') {
        }
    }
    return true;
}

// HH:MM:SS, with tenths when tenths is true, rounded to them.
std::string clock_text(std::int32_t ms, bool tenths) {
    std::int32_t unit = tenths ? 100 : 1000;
    std::int32_t count = (ms + unit / 2) / unit % (MS_PER_DAY / unit);
    std::int32_t seconds = tenths ? count / 10 : count;
    std::string text = formatted("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    if (tenths) text += formatted(".%d", count % 10);
    return text;
}

std::string tenths_text(std::int32_t tenths) {
    std::int32_t magnitude = tenths < 0 ? -tenths : tenths;
    return formatted("%s%d.%d", tenths < 0 ? "-" : "+", magnitude / 10, magnitude % 10);
}

std::string command_text(const char* inf_file, std::int32_t correction) {
    std::string command = "skewadj";
    if (inf_file != nullptr) command += " -f " + shell_word(inf_file);
    return command + formatted(" %d", correction);
}

std::string window_text(const expected_error* expected) {
    return formatted("%+.1f s to %+.1f s", expected->seconds - expected->window, expected->seconds + expected->window);
}

const char* source_text(int source) {
    return source == EXPECTED_FIT    ? "the drift fitted over the journal"
           : source == EXPECTED_LINE ? "the drift between the journal's two readings"
                                     : "the information file's factor";
}

// expected: null for a typed time, which is compared without it.
std::string result_text(const clock_comparison* result, std::int32_t rtc_ms, const expected_error* expected, bool local,
                        const char* inf_file) {
    bool typed = expected == nullptr;
    const char* state = result->offset_tenths > 0 ? "fast" : result->offset_tenths < 0 ? "slow" : "right";
    std::string correction;
    if (result->verdict == COMPARISON_CORRECT) {
        correction = command_text(inf_file, result->correction);
    } else if (result->verdict == COMPARISON_RIGHT) {
        correction = "none needed: the RTC is right to within half a second";
    } else if (typed) {
        correction = formatted("none: half an hour or more is no drift; was the time typed in %s, as the RTC keeps it?",
                               local ? "local time" : "UTC");
    } else {
        correction = "none: half an hour or more is no drift";
    }
    const char* reference = typed            ? "as typed"
                            : result->nearest ? "the nearest whole minute"
                                              : "the whole minute that fits the error expected";
    std::string text = formatted("reference:  %s, %s\n", clock_text(result->reference_ms, false).c_str(), reference) +
                       formatted("rtc:        %s %s\n", clock_text(rtc_ms, true).c_str(), local ? "local time" : "UTC") +
                       formatted("offset:     %s s, the RTC is %s\n", tenths_text(result->offset_tenths).c_str(), state);
    if (expected != nullptr) {
        text += formatted("expected:   %s, from %s\n", window_text(expected).c_str(), source_text(expected->source));
    }
    return text + formatted("correction: %s\n", correction.c_str());
}

// Why a whole minute was not enough, for a comparison that named none.
std::string minute_untold_text(const clock_comparison* result, std::int32_t rtc_ms, const expected_error* expected,
                               const char* inf_file) {
    std::string reading = clock_text(rtc_ms, true);
    if (result->verdict == COMPARISON_MINUTE_UNKNOWN) {
        return formatted("The RTC read %s, and there is no drift learned in %s to\n"
                         "tell which whole minute the reference showed. Watch it again, and\n",
                         reading.c_str(), inf_file);
    }
    return formatted("The RTC read %s, and skewadj expects it %s off:\n"
                     "%s whole minute fits that. Watch it again, and\n",
                     reading.c_str(), window_text(expected).c_str(),
                     result->verdict == COMPARISON_MINUTE_NONE ? "no" : "more than one");
}

int machine_failed(std::int16_t outcome) {
    say(outcome == CLOCK_STOPPED ? "Real-time clock is not running.\n" : machine_failure_text());
    return EXIT_MACHINE;
}

// The information file, opened for reading and under a shared lock, or null
// when it cannot be: a run stepping the clocks is waited for before the RTC
// is read at the moment, and none can step them until what the file and its
// journal know has been taken, so that the reading and the file agree.
stream* locked_file(const char* inf_file) {
    stream* file = stream_open(inf_file, "r");
    if (file != nullptr && stream_lock_shared(file) != 0) {
        static_cast<void>(stream_close(file));
        return nullptr;
    }
    return file;
}

std::int32_t milliseconds_of_day(const time_record* time) {
    return ((time->tm_hour * 60 + time->tm_min) * 60 + time->tm_sec) * 1000;
}

// The error expected at the moment the RTC read rtc_ms, from the file and
// its journal; the RTC is read once more for its date, which the moment
// needs. Returns CLOCK_OK, or how that reading failed.
std::int16_t expect_at_moment(stream* file, const char* inf_file, std::int32_t rtc_ms, bool local,
                              expected_error* expected) {
    inf_record record = {};
    bool valid = file != nullptr && read_inf_record(file, &record);
    *expected = {};
    expected->source = EXPECTED_NOTHING;
    if (!valid) return CLOCK_OK;
    time_record now = {};
    std::int16_t outcome = read_rtc_at_once(&now);
    // In the day's last second the date may already be the next day's when
    // it is read; read after the tick, it belongs to the time.
    if (outcome == CLOCK_OK && now.tm_hour == 23 && now.tm_min == 59 && now.tm_sec == 59) outcome = read_rtc_tm(&now);
    if (outcome != CLOCK_OK) return outcome;
    std::int32_t since_ms = ((milliseconds_of_day(&now) - rtc_ms) % MS_PER_DAY + MS_PER_DAY) % MS_PER_DAY;
    drift_history history = {};
    int journal = read_drift_history(journal_path(inf_file), local, &history);
    expect_error(&record, &history, journal, &now, since_ms / 1000.0, local, expected);
    return CLOCK_OK;
}

// Enter alone at the moment moment_ms: the RTC read then, and compared with
// the whole minute that fits the error expected. Returns CLOCK_OK, or how
// the RTC failed.
std::int16_t compare_at_minute(const char* inf_file, std::int64_t moment_ms, bool local, std::int32_t* rtc_ms,
                               expected_error* expected, clock_comparison* result) {
    stream* file = locked_file(inf_file);
    std::int16_t outcome = rtc_at_moment(moment_ms, rtc_ms);
    if (outcome == CLOCK_OK) outcome = expect_at_moment(file, inf_file, *rtc_ms, local, expected);
    if (file != nullptr) static_cast<void>(stream_close(file));
    if (outcome == CLOCK_OK) compare_with_minute(*rtc_ms, expected, result);
    return outcome;
}

// A comparison that found nothing to correct is a reading all the same:
// recorded as a check, and the line that says so, or nothing where it could
// not be (the reason told on the standard error stream).
std::string recorded_text(const char* inf_file, const clock_comparison* result) {
    if (result->verdict != COMPARISON_RIGHT) return "";
    std::string why;
    int recorded = record_check(inf_file, -result->offset_ms / 1000.0, &why);
    if (recorded == EXIT_DONE) return "journal:    the check recorded, a reading for the fit\n";
    say(why);
    if (recorded != EXIT_WRITE) say("The check was not recorded.\n");
    return "";
}

bool minute_told(int verdict) {
    return verdict != COMPARISON_MINUTE_UNKNOWN && verdict != COMPARISON_MINUTE_NONE &&
           verdict != COMPARISON_MINUTES_SEVERAL;
}

}  // namespace

int guided_comparison(const char* inf_file, bool named, std::string* report) {
    bool local = false;
    if (machine_rtc_keeps_local(&local) != MACHINE_OK) return machine_failed(CLOCK_REFUSED);
    // One reading before the user starts to watch a clock: a machine that
    // cannot be read is told at once.
    regs.ax = request_ax(READ_RTC_TIME);
    int1a_call();
    if ((regs.flags & CARRY_FLAG) != 0) return machine_failed(CLOCK_REFUSED);

    say("Compare the RTC with a reference clock (a phone, a radio clock, a GPS receiver).\n"
        "Press Enter at the moment the reference shows a whole minute, or\n" +
        typing_hint(local));
    const char* command_file = named ? inf_file : nullptr;
    bool typed_only = false;
    for (;;) {
        say("> ");
        char line[LINE_SIZE];
        bool whole = false;
        if (!read_line(line, &whole)) {
            say("\nNo comparison was made: the input ended.\n");
            return EXIT_USAGE;
        }
        std::int64_t moment_ms = machine_monotonic_ms();
        std::int32_t typed_ms = 0;
        int kind = whole ? read_reference_line(line, &typed_ms) : REFERENCE_WRONG;
        if (kind == REFERENCE_WRONG || (typed_only && kind == REFERENCE_WHOLE_MINUTE)) {
            say(typed_only ? "Not a time of day: type HH:MM or HH:MM:SS.\n"
                           : "Not a time of day: type HH:MM or HH:MM:SS, or nothing at a whole minute.\n");
            continue;
        }
        std::int32_t rtc_ms = 0;
        clock_comparison result = {};
        if (kind == REFERENCE_TYPED) {
            std::int16_t outcome = rtc_at_moment(moment_ms, &rtc_ms);
            if (outcome != CLOCK_OK) return machine_failed(outcome);
            compare_with_time(rtc_ms, typed_ms, &result);
            *report = result_text(&result, rtc_ms, nullptr, local, command_file) + recorded_text(inf_file, &result);
            return EXIT_DONE;
        }
        expected_error expected = {};
        std::int16_t outcome = compare_at_minute(inf_file, moment_ms, local, &rtc_ms, &expected, &result);
        if (outcome != CLOCK_OK) return machine_failed(outcome);
        if (!minute_told(result.verdict)) {
            say(minute_untold_text(&result, rtc_ms, &expected, inf_file) + typing_hint(local));
            typed_only = true;
            continue;
        }
        *report = result_text(&result, rtc_ms, &expected, local, command_file) + recorded_text(inf_file, &result);
        return EXIT_DONE;
    }
}
