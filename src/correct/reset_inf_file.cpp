#include "correct/reset_inf_file.h"

#include "infofile/read_inf_file.h"
#include "infofile/start_period.h"
#include "infofile/write_inf_file.h"
#include "journal/record_line.h"
#include "machine/machine_ops.h"
#include "run/end_run.h"
#include "runtime/stream.h"
#include "timecal/read_rtc_tm.h"

void reset_inf_file(const char* inf_file) {
    stream* file = nullptr;
    inf_record record = {};
    read_inf_file(inf_file, &file, &record);
    time_record now = {};
    std::int16_t outcome = read_rtc_tm(&now);
    std::int64_t tick_ms = machine_monotonic_ms();
    if (outcome != CLOCK_OK) end_run_clock_failure(outcome);
    start_record(&record, &now);
    write_inf_file(&record, file);
    // The journal tells of a record the file holds: one that did not reach
    // the disk is told here, and leaves no line.
    if (stream_sync(file) != 0) {
        static_cast<void>(stream_close(file));
        report_unwritten(inf_file);
        end_run(EXIT_WRITE);
    }
    journal_line line = {};
    record_line(JOURNAL_RESET, &now, tick_phase_ms(tick_ms), 0, &record, &line);
    journal_record(inf_file, &line);
}
