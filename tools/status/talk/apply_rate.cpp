#include "talk/apply_rate.h"

#include <string>

#include "correct/record_step.h"
#include "correct/settle_intent.h"
#include "infofile/read_inf_record.h"
#include "journal/journal_file.h"
#include "journal/record_line.h"
#include "machine/machine_ops.h"
#include "report/drift_words.h"
#include "report/report_text.h"
#include "report/setting_words.h"
#include "run/end_run.h"
#include "runtime/stream.h"
#include "model/status_drift.h"
#include "model/status_facts.h"
#include "textio/format_output.h"
#include "timecal/read_rtc_tm.h"
#include "talk/unreadable_file.h"

namespace {

[[noreturn]] void end_with(const std::string& line, int code) {
    stream_print(std_err, "%s", line.c_str());
    end_run(static_cast<std::int16_t>(code));
}

// The file opened for reading and writing under the exclusive lock every
// run of skewadj takes, held to the end, and its record read.
stream* open_locked(const char* inf_file, inf_record* record) {
    stream* file = stream_open(inf_file, "r+");
    if (file == nullptr || stream_lock(file) != 0) end_with(describe_unreadable_file(inf_file), EXIT_NO_FILE);
    if (!read_inf_record(file, record)) {
        if (stream_read_failed(file) != 0) end_with(formatted("Unable to read file '%s'.\n", inf_file), EXIT_NO_FILE);
        end_with(formatted("Information file, %s, is not valid.\n", inf_file), EXIT_INVALID_FILE);
    }
    return file;
}

std::string factor_text(double factor) {
    return file_number(factor, FACTOR_DIGITS) + formatted(" (the RTC %s %.3f s a day, %+.3f ppm)",
                                                          factor > 0.0 ? "loses" : "gains",
                                                          (factor < 0.0 ? -factor : factor) * SECONDS_PER_DAY,
                                                          -factor * 1e6);
}

}  // namespace

void apply_fitted_rate(const char* inf_file) {
    status_facts facts = {};
    facts.inf_file = inf_file;
    stream* file = open_locked(inf_file, &facts.record);
    if (machine_rtc_keeps_local(&facts.rtc_local) != MACHINE_OK) end_with(machine_failure_text(), EXIT_MACHINE);
    journal_state journal = {};
    journal_open(inf_file, false, &journal);
    // The record a run cut off would have left comes first: the rate is
    // fitted over the journal that then holds its step.
    if (journal.has_pending) settle_intent(file, &facts.record, &journal);

    status_drift drift = {};
    gather_status_drift(&facts, &drift);
    std::string refusal = rate_refusal(&drift);
    if (!refusal.empty()) end_with(refusal, EXIT_USAGE);

    time_record now = {};
    std::int16_t outcome = read_rtc_tm(&now);
    std::int64_t tick_ms = machine_monotonic_ms();
    if (outcome != CLOCK_OK) end_run_clock_failure(outcome);
    const inf_record before = facts.record;
    inf_record record = before;
    adopt_fitted_rate(&drift.fit, &now, &record);
    // Written in place and synced as a run writes its record; a failure
    // kept by the stream is told when the run ends.
    if (!record_step(&record, file)) end_run(EXIT_WRITE);
    journal_line line = {};
    record_line(JOURNAL_RATE, &now, tick_phase_ms(tick_ms), 0, &record, &line);
    journal_append(&journal, &line);
    journal_close(&journal);

    std::string told = formatted("adjustment factor: %s\n               was %s\n", factor_text(record.adj_factor).c_str(),
                                 factor_text(before.adj_factor).c_str());
    std::string since = drift.restores_rate
                            ? "before and since the wrong setting found " + set_wrong_date(&drift.fit, facts.rtc_local)
                            : "since about " + reading_text(drift.fit.change_at, facts.rtc_local).substr(0, 10);
    told += formatted("fitted rate:       %s, %s\n", clock_rate_text(drift.fit.rate, drift.fit.rate_sigma).c_str(),
                      since.c_str());
    told += formatted("calibration start: %s (was %s); total and residue 0\n", time_text(&now).c_str(),
                      time_text(&before.base_time).c_str());
    stream_print(std_out, "%s", told.c_str());
    end_run(EXIT_DONE);
}
