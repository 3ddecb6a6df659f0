#include "run/end_run.h"

#include "machine/machine_ops.h"
#include "runtime/stream.h"
#include "textio/format_output.h"
#include "timecal/read_rtc_tm.h"

void end_run(std::int16_t code) {
    const char* failed_path = nullptr;
    if (close_file_streams(&failed_path) != 0) {
        stream_print(std_err, "Unable to write file '%s'.\n", failed_path);
        code = EXIT_WRITE;
    }
    if (machine_finish() != MACHINE_OK) {
        stream_print(std_err, "%s", machine_failure_text());
        if (code != EXIT_WRITE) code = EXIT_MACHINE;
    }
    process_exit(code);
}

void end_run_clock_failure(std::int16_t outcome) {
    if (outcome == CLOCK_STOPPED) {
        stream_print(std_err, "Real-time clock is not running.\n");
    } else {
        stream_print(std_err, "%s", machine_failure_text());
    }
    end_run(EXIT_MACHINE);
}
