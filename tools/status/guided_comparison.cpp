/*
 * Holds a dialogue on the terminal that compares the RTC with a clock the user is watching.
 * guided_comparison first checks that the RTC can be read, then loops: read_line waits for Enter,
 * the moment is stamped at once, and only then is the line judged and the RTC's time for that
 * moment obtained. An unusable line or an uncertain minute goes round again, while the end of the
 * input or a machine failure leaves. A settled verdict is put into words by result_text.
 */
#include "guided_comparison.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "clock_comparison.h"
#include "machine/clock_requests.h"
#include "machine/machine_ops.h"
#include "machine/regs.h"
#include "reference_line.h"
#include "report_text.h"
#include "rtc_at_moment.h"
#include "run/exit_codes.h"
#include "shell_word.h"
#include "timecal/read_rtc_tm.h"

namespace {

/* longer than any time of day with blanks around it */
constexpr int LINE_SIZE = 128;

// The standard error stream is where the dialogue is held; what its writes
// return is not examined, as for every message of this program.
void say(const std::string& text) { static_cast<void>(std::fputs(text.c_str(), stderr)); }

// Begins in lower case because it is put after an unfinished sentence in both prompts.
std::string typing_hint(bool local) {
    return formatted("type the time it is about to show, in %s as the RTC keeps it (HH:MM or\n"
                     "HH:MM:SS), and press Enter at the moment it shows that time.\n",
                     local ? "local time" : "UTC");
}

// One line of the standard input without its newline, or false once the
// input has ended. A line too long for the buffer is read to its end and
// given as a line that fits no form.
bool read_line(char* line, bool* whole) {
    // The buffer must hold LINE_SIZE bytes. A last line closed by the end of the input instead of
    // a newline still counts as whole.
    if (std::fgets(line, LINE_SIZE, stdin) == nullptr) return false;
    char* newline = std::strchr(line, '\n');
    *whole = newline != nullptr || std::feof(stdin) != 0;
    if (newline != nullptr) *newline = '\0';
    if (!*whole) {
        // What is left of the line is drained, or it would be taken as the next answer.
        int rest = 0;
        while ((rest = std::getchar()) != EOF && rest != '\n') {
        }
    }
    return true;
}

// HH:MM:SS, with tenths when tenths is true, rounded to them.
std::string clock_text(std::int32_t ms, bool tenths) {
    std::int32_t unit = tenths ? 100 : 1000;
    // The remainder brings a time rounded up to midnight back to zero: 86399960 ms in tenths is
    // 864000, shown as 00:00:00.0. ms must not be negative.
    std::int32_t count = (ms + unit / 2) / unit % (MS_PER_DAY / unit);
    std::int32_t seconds = tenths ? count / 10 : count;
    std::string text = formatted("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    if (tenths) text += formatted(".%d", count % 10);
    return text;
}

std::string tenths_text(std::int32_t tenths, bool signed_form) {
    // The sign is worked out apart from the digits, since -5 / 10 is 0 and would lose it: -5 gives
    // -0.5. With signed_form, zero shows as +0.0.
    std::int32_t magnitude = tenths < 0 ? -tenths : tenths;
    const char* sign = tenths < 0 ? "-" : signed_form ? "+" : "";
    return formatted("%s%d.%d", sign, magnitude / 10, magnitude % 10);
}

std::string command_text(const char* inf_file, std::int32_t correction) {
    std::string command = "skewadj";
    if (inf_file != nullptr) command += " -f " + shell_word(inf_file);
    return command + formatted(" %d", correction);
}

// The verdict must be settled by now: one that is neither correct nor right gets the half-hour
// message, so the caller deals with COMPARISON_MINUTE_UNSURE first. The word for the state follows
// the measured offset, so it can say fast even when no correction is needed.
std::string result_text(const clock_comparison* result, std::int32_t rtc_ms, bool typed, bool local,
                        const char* inf_file) {
    const char* state = result->offset_tenths > 0 ? "fast" : result->offset_tenths < 0 ? "slow" : "right";
    std::string correction;
    if (result->verdict == COMPARISON_CORRECT) {
        correction = command_text(inf_file, result->correction);
    } else if (result->verdict == COMPARISON_RIGHT) {
        correction = "none needed: the RTC is right to within half a second";
    } else {
        correction = formatted("none: half an hour or more is no drift; was the time typed in %s, as the RTC keeps it?",
                               local ? "local time" : "UTC");
    }
    return formatted("reference:  %s, %s\n", clock_text(result->reference_ms, false).c_str(),
                     typed ? "as typed" : "the nearest whole minute") +
           formatted("rtc:        %s %s\n", clock_text(rtc_ms, true).c_str(), local ? "local time" : "UTC") +
           formatted("offset:     %s s, the RTC is %s\n", tenths_text(result->offset_tenths, true).c_str(), state) +
           formatted("correction: %s\n", correction.c_str());
}

int machine_failed(std::int16_t outcome) {
    say(outcome == CLOCK_STOPPED ? "Real-time clock is not running.\n" : machine_failure_text());
    return EXIT_MACHINE;
}

}  // namespace

int guided_comparison(const char* inf_file, std::string* report) {
    bool local = false;
    // Asked first because the prompts name the time scale to type in.
    if (machine_rtc_keeps_local(&local) != MACHINE_OK) return machine_failed(CLOCK_REFUSED);
    // One reading before the user starts to watch a clock: a machine that
    // cannot be read is told at once.
    regs.ax = request_ax(READ_RTC_TIME);
    // Only the carry flag is looked at; the time this call reads is not used.
    int1a_call();
    if ((regs.flags & CARRY_FLAG) != 0) return machine_failed(CLOCK_REFUSED);

    say("Compare the RTC with a reference clock (a phone, a radio clock, a GPS receiver).\n"
        "Press Enter at the moment the reference shows a whole minute, or\n" +
        typing_hint(local));
    // Once set it stays set: after an uncertain minute a bare Enter would leave the same doubt, so
    // from then on a typed time is required.
    bool typed_only = false;
    for (;;) {
        say("> ");
        char line[LINE_SIZE];
        bool whole = false;
        if (!read_line(line, &whole)) {
            say("\nNo comparison was made: the input ended.\n");
            return EXIT_USAGE;
        }
        // Stamped before the line is parsed or a message is written; work placed ahead of this
        // would be counted into the offset.
        std::int64_t moment_ms = machine_monotonic_ms();
        std::int32_t typed_ms = 0;
        int kind = whole ? read_reference_line(line, &typed_ms) : REFERENCE_WRONG;
        if (kind == REFERENCE_WRONG || (typed_only && kind == REFERENCE_WHOLE_MINUTE)) {
            say(typed_only ? "Not a time of day: type HH:MM or HH:MM:SS.\n"
                           : "Not a time of day: type HH:MM or HH:MM:SS, or nothing at a whole minute.\n");
            continue;
        }
        std::int32_t rtc_ms = 0;
        std::int16_t outcome = rtc_at_moment(moment_ms, &rtc_ms);
        // Ends the dialogue without another try and leaves *report untouched, as the other
        // failures do.
        if (outcome != CLOCK_OK) return machine_failed(outcome);
        clock_comparison result = {};
        if (kind == REFERENCE_TYPED) {
            compare_with_time(rtc_ms, typed_ms, &result);
        } else {
            compare_with_minute(rtc_ms, &result);
        }
        if (result.verdict == COMPARISON_MINUTE_UNSURE) {
            say(formatted("The RTC read %s, %s s from the nearest whole minute: too far to tell\n"
                          "which minute the reference showed. Watch it again, and\n",
                          clock_text(rtc_ms, true).c_str(), tenths_text(result.offset_tenths < 0 ? -result.offset_tenths : result.offset_tenths, false).c_str()) +
                typing_hint(local));
            typed_only = true;
            continue;
        }
        *report = result_text(&result, rtc_ms, kind == REFERENCE_TYPED, local, inf_file);
        return EXIT_DONE;
    }
}
