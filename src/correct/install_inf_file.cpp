/*
 * Puts a new information file in place, then journals it. It refuses a name that already opens,
 * creates and locks the file, reads the RTC, and syncs a record that starts at that reading. The
 * journal line comes last, so a run that ends on a failure before it leaves no install line.
 */
#include "correct/install_inf_file.h"

#include "infofile/open_failure.h"
#include "infofile/start_period.h"
#include "infofile/write_inf_file.h"
#include "journal/record_line.h"
#include "machine/machine_ops.h"
#include "run/end_run.h"
#include "runtime/stream.h"
#include "textio/format_output.h"
#include "timecal/read_rtc_tm.h"

namespace {

[[noreturn]] void refuse_existing(const char* inf_file) {
    stream_print(std_err, "Information file, %s, already exists.\n", inf_file);
    stream_print(std_err, "Please delete the old file first.\n");
    end_run(EXIT_USAGE);
}

}  // namespace

void install_inf_file(const char* inf_file) {
    if (stream_open(inf_file, "r") != nullptr) refuse_existing(inf_file);
    // Created exclusively: a file that appeared since the test above is
    // refused as existing, never truncated.
    stream* file = stream_open(inf_file, "wx");
    // A file that cannot be locked is handled below like one that could not be created.
    if (file != nullptr && stream_lock(file) != 0) {
        stream_discard(file);
        file = nullptr;
    }
    if (file == nullptr) {
        if (stream_open(inf_file, "r") != nullptr) refuse_existing(inf_file);
        end_run_unopened("Unable to open file '%s' for creation.\n", inf_file, EXIT_USAGE);
    }
    // The clock is read under the file's lock, as every operation takes the
    // two in this order.
    time_record now = {};
    std::int16_t outcome = read_rtc_tm(&now);
    // Taken right after the reading, before its outcome is tested, so the journaled phase counts
    // from there.
    std::int64_t tick_ms = machine_monotonic_ms();
    if (outcome != CLOCK_OK) {
        stream_discard(file);
        end_run_clock_failure(outcome);
    }
    inf_record record = {};
    // With a factor of 0, owed_correction earns nothing, however much time has passed.
    record.adj_factor = 0.0;
    start_record(&record, &now);
    write_inf_file(&record, file);
    if (stream_sync(file) != 0) {
        report_unwritten(inf_file);
        stream_discard(file);
        end_run(EXIT_WRITE);
    }
    journal_line line = {};
    record_line(JOURNAL_INSTALL, &now, tick_phase_ms(tick_ms), 0, &record, &line);
    journal_record(inf_file, &line);
}
