#include "cli/command_line.h"
#include "cli/ntp_warning.h"
#include "correct/adjust_clock.h"
#include "correct/dates_apart_warning.h"
#include "correct/install_inf_file.h"
#include "correct/reset_inf_file.h"
#include "correct/step_clock.h"
#include "journal/journal_file.h"
#include "journal/journal_path.h"
#include "journal/journal_power.h"
#include "journal/record_line.h"
#include "machine/machine_ops.h"
#include "run/end_run.h"
#include "runtime/stream.h"
#include "textio/format_output.h"
#include "timecal/move_date.h"
#include "timecal/read_rtc_tm.h"

namespace {

constexpr std::int16_t HOUR_SECONDS = 3600;

// The hour moves never touch the information file; they are told to a
// journal that exists, and never begin one. The journal changes none of the
// requests up to the last setting: the date its line needs is read once
// after them, without waiting for a tick.
void step_hour(const char* inf_file, std::int16_t seconds) {
    bool utc = false;
    int declared = machine_rtc_declared_utc(&utc);
    if (declared == MACHINE_FAILED) end_run_clock_failure(CLOCK_REFUSED);
    if (declared == MACHINE_OK && utc) {
        stream_print(std_err, "The RTC keeps UTC, which daylight saving time does not change: nothing was changed.\n");
        end_run(EXIT_USAGE);
    }
    warn_if_dates_apart();
    journal_state journal = {};
    journal_open(inf_file, false, &journal);
    bool rtc_stepped = false;
    step_start start = {};
    std::int16_t outcome = step_clock(seconds, &rtc_stepped, &start);
    if (rtc_stepped && journal.file != nullptr) {
        journal_line line = {};
        std::int16_t date_outcome = read_rtc_date(start.hour, start.minute, start.second, &line.reading);
        if (date_outcome == CLOCK_OK) {
            move_date(&line.reading, start.days_back);
            line.kind = JOURNAL_HOUR;
            line.step = seconds;
            take_power(&line);
            journal_append(&journal, &line);
        } else if (outcome == CLOCK_OK) {
            outcome = date_outcome;
        }
    }
    journal_close(&journal);
    if (outcome != CLOCK_OK) end_run_clock_failure(outcome);
}

}  // namespace

void run_operation(std::int16_t op_code, std::int16_t manual_seconds, const char* inf_file) {
    // Nothing runs on a machine that is off or asleep: no file is touched.
    if (machine_powered_down()) {
        stream_print(std_err, "%s", machine_failure_text());
        end_run(EXIT_POWERED_DOWN);
    }
    // What the machine learns of its RTC chip is kept beside the file, as the journal is.
    char chip_file[JOURNAL_PATH_SIZE];
    if (journal_path(inf_file, ".rtc", chip_file)) machine_keep_learning_at(chip_file);
    switch (op_code) {
        case OP_INSTALL:
            install_inf_file(inf_file);
            break;
        case OP_ADJUST:
            warn_if_synchronised();
            adjust_clock(inf_file, manual_seconds);
            break;
        case OP_RESET:
            reset_inf_file(inf_file);
            break;
        case OP_HOUR_FORWARD:
            step_hour(inf_file, HOUR_SECONDS);
            break;
        case OP_HOUR_BACK:
            step_hour(inf_file, -HOUR_SECONDS);
            break;
        default:
            break;
    }
    end_run(EXIT_DONE);
}
