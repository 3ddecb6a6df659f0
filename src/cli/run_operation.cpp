#include "cli/command_line.h"
#include "cli/dates_apart_warning.h"
#include "cli/ntp_warning.h"
#include "correct/adjust_clock.h"
#include "correct/step_clock.h"
#include "infofile/start_period.h"
#include "journal/journal_file.h"
#include "journal/record_line.h"
#include "machine/machine_ops.h"
#include "run/end_run.h"
#include "timecal/read_rtc_tm.h"

namespace {

constexpr std::int16_t HOUR_SECONDS = 3600;

// The hour moves never touch the information file; they are told to a
// journal that exists, and never begin one.
void step_hour(const char* inf_file, std::int16_t seconds) {
    warn_if_dates_apart();
    journal_state journal = {};
    journal_open(inf_file, false, &journal);
    time_record before = {};
    std::int16_t phase_ms = 0;
    if (journal.file != nullptr) {
        std::int16_t read_outcome = read_rtc_tm(&before);
        phase_ms = tick_phase_ms(machine_monotonic_ms());
        if (read_outcome != CLOCK_OK) end_run_clock_failure(read_outcome);
    }
    bool rtc_stepped = false;
    std::int16_t outcome = step_clock(seconds, &rtc_stepped);
    if (rtc_stepped) {
        journal_line line = {};
        line.kind = JOURNAL_HOUR;
        line.reading = before;
        line.phase_ms = phase_ms;
        line.step = seconds;
        journal_append(&journal, &line);
    }
    journal_close(&journal);
    if (outcome != CLOCK_OK) end_run_clock_failure(outcome);
}

}  // namespace

void run_operation(std::int16_t op_code, std::int16_t manual_seconds, const char* inf_file) {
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
