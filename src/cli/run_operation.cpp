#include "cli/command_line.h"
#include "cli/dates_apart_warning.h"
#include "cli/ntp_warning.h"
#include "correct/adjust_clock.h"
#include "correct/step_clock.h"
#include "infofile/start_period.h"
#include "run/end_run.h"
#include "timecal/read_rtc_tm.h"

namespace {

constexpr std::int16_t HOUR_SECONDS = 3600;

// The hour moves never touch the information file.
void step_hour(std::int16_t seconds) {
    warn_if_dates_apart();
    bool rtc_stepped = false;
    std::int16_t outcome = step_clock(seconds, &rtc_stepped);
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
            step_hour(HOUR_SECONDS);
            break;
        case OP_HOUR_BACK:
            step_hour(-HOUR_SECONDS);
            break;
        default:
            break;
    }
    end_run(EXIT_DONE);
}
