/*
 * Ends a run in stages: file streams are closed, the machine is finished, then the process exits.
 * The exit code passes through as a value that a failing stage may replace. The variants add a
 * message on std_err and go through the same stages.
 */
#include "run/end_run.h"

#include "machine/machine_ops.h"
#include "runtime/stream.h"
#include "textio/format_output.h"
#include "timecal/read_rtc_tm.h"

namespace {

// Every file written out and closed, each that failed named; returns the code
// the run ends with so far.
std::int16_t close_files(std::int16_t code) {
    const char* failed_path = nullptr;
    // Asks again after each failure, so one unwritten file does not keep the rest from being
    // closed.
    if (close_file_streams(&failed_path) != 0) {
        report_unwritten(failed_path);
        code = EXIT_WRITE;
    }
    return code;
}

[[noreturn]] void finish_machine(std::int16_t code) {
    if (machine_finish() != MACHINE_OK) {
        stream_print(std_err, "%s", machine_failure_text());
        // Codes 0 and 6 become 4 here, while 5 stays 5.
        if (code != EXIT_WRITE) code = EXIT_MACHINE;
    }
    process_exit(code);
}

}  // namespace

void end_run(std::int16_t code) { finish_machine(close_files(code)); }

void report_unwritten(const char* path) { stream_print(std_err, "Unable to write file '%s'.\n", path); }

void report_unrecorded_step(std::int16_t seconds) {
    stream_print(std_err, "The clocks moved by %s%d s, which the file may not hold: run skewadj -r on it once it "
                          "can be written.\n",
                 seconds > 0 ? "+" : "", seconds);
}

void end_run_unrecorded_step(std::int16_t seconds) {
    // The result can be dropped: it is EXIT_WRITE either way. Closing first puts the unwritten
    // files' names before the step's report.
    close_files(EXIT_WRITE);
    report_unrecorded_step(seconds);
    finish_machine(EXIT_WRITE);
}

void end_run_unknown_step(std::int32_t seconds) {
    stream_print(std_err, "A run cut off may or may not have moved the clocks by %s%ld s: run skewadj -r, then "
                          "correct the clock by hand if it is off.\n",
                 seconds >= 0 ? "+" : "", seconds);
    end_run(EXIT_UNKNOWN_STEP);
}

void report_clock_failure(std::int16_t outcome) {
    // Any other outcome, even CLOCK_OK, prints the machine's failure text.
    if (outcome == CLOCK_STOPPED) {
        stream_print(std_err, "Real-time clock is not running.\n");
    } else {
        stream_print(std_err, "%s", machine_failure_text());
    }
}

void end_run_clock_failure(std::int16_t outcome) {
    report_clock_failure(outcome);
    end_run(EXIT_MACHINE);
}
