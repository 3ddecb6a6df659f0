#include "talk/apply_rate.h"

#include <cmath>
#include <string>

#include "correct/record_step.h"
#include "correct/settle_intent.h"
#include "correct/two_rates.h"
#include "infofile/read_inf_record.h"
#include "journal/journal_file.h"
#include "journal/journal_power.h"
#include "journal/record_line.h"
#include "machine/machine_ops.h"
#include "report/drift_words.h"
#include "report/report_text.h"
#include "report/setting_words.h"
#include "run/end_run.h"
#include "runtime/stop_signals.h"
#include "runtime/stream.h"
#include "model/status_drift.h"
#include "model/status_facts.h"
#include "textio/format_output.h"
#include "timecal/read_rtc_tm.h"
#include "talk/two_rates_adoption.h"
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

// How far off the RTC is now, and the correction by hand that sets it right
// where the owed seconds the next run steps leave it beyond half a second.
// Made so soon after the period began, that correction is a setting, which
// drops the owed seconds: it is the error's opposite alone.
std::string error_now_text(const status_drift* drift, double owed) {
    double error = drift->now_error;
    double sigma = drift->now_sigma;
    std::string text = formatted("rtc error now:     %+.2f +/- %.2f s (the RTC %s)\n", error + 0.0, sigma,
                                 error < 0.0 ? "behind" : "ahead");
    if (std::fabs(error + owed) > HAND_CORRECTION_ERROR && std::lround(error) != 0) {
        text += formatted("correct it:        skewadj %+ld now, a setting: the owed seconds are then not stepped\n",
                          -std::lround(error));
    }
    return text;
}

}  // namespace

void apply_fitted_rate(const char* inf_file, bool one_rate) {
    status_facts facts = {};
    facts.inf_file = inf_file;
    facts.one_rate = one_rate;
    stream* file = open_locked(inf_file, &facts.record);
    if (machine_rtc_keeps_local(&facts.rtc_local) != MACHINE_OK) end_with(machine_failure_text(), EXIT_MACHINE);
    journal_state journal = {};
    journal_open(inf_file, false, &journal);
    // The record a run cut off would have left comes first: the rate is
    // fitted over the journal that then holds its step.
    if (journal.has_pending) settle_intent(file, &facts.record, &journal);

    // The RTC read for the fit, as a report reads it, so that the time off
    // runs on to now and the error now is the report's.
    std::int16_t read = read_rtc_tm(&facts.now);
    if (read != CLOCK_OK) end_run_clock_failure(read);
    facts.clock_read = true;
    facts.boot_known = machine_boot_time(facts.boot_id, JOURNAL_BOOT_ID_SIZE, &facts.uptime_ms, &facts.asleep_ms) ==
                       MACHINE_OK;
    status_drift drift = {};
    gather_status_drift(&facts, &drift);
    tell_two_rates(&drift, &facts);
    // Two rates confirmed are adopted as one rate is, whether or not the
    // rate changed.
    bool as_two_rates = facts.two_rates_confirmed || drift.two_rates_adopted_already;
    std::string refusal = as_two_rates ? two_rates_refusal(&drift) : rate_refusal(&drift);
    if (!refusal.empty()) end_with(refusal, EXIT_USAGE);

    time_record now = {};
    std::int16_t outcome = read_rtc_tm(&now);
    std::int64_t tick_ms = machine_monotonic_ms();
    if (outcome != CLOCK_OK) end_run_clock_failure(outcome);
    // A journal that cannot take the intent refuses the rate: the file
    // stays as it is, which the journal then tells truly.
    if (journal.file == nullptr) end_with("The journal cannot be written: the factor is kept.\n", EXIT_WRITE);
    // Two rates adopted owe beyond the factor what the next automatic run
    // would have stepped of them: carried with the factor's.
    journal_line present = {};
    take_power(&present);
    present.reading = now;
    two_rates_sum held = {};
    sum_two_rates(&journal, &facts.record, &present, &held);
    const inf_record before = facts.record;
    inf_record record = before;
    adopt_fitted_rate(&drift.fit, &now, held.outcome == TWO_RATES_HELD ? held.since_adjust : 0.0, &record);
    double owed_by_rates = record.adj_residue;
    bool owes_error = facts.two_rates_confirmed && owe_error_now(drift.now_error, &record);
    double owed = record.adj_residue;

    // A step of no seconds, in the order of every step (the invariant: the
    // journal's last line, or the intent's settlement, says whether the file
    // holds the rate): the intent, journaled and synced; the record, written
    // in place and synced; the rate line. A run cut off between leaves the
    // intent, which the next run settles by what the file holds.
    hold_stop_signals();
    std::int16_t phase_ms = tick_phase_ms(tick_ms);
    journal_line intent = {};
    record_line(JOURNAL_INTENT, &now, phase_ms, 0, &record, &intent);
    intent.operation = JOURNAL_RATE;
    carry_two_rates(&facts, &intent);
    journal_append(&journal, &intent);
    if (journal.file == nullptr) end_with("The journal cannot be written: the factor is kept.\n", EXIT_WRITE);
    // A failure kept by the stream is told when the run ends; the intent
    // stays pending for the next run to settle.
    if (!record_step(&record, file)) end_run(EXIT_WRITE);
    journal_line line = {};
    record_line(JOURNAL_RATE, &now, phase_ms, 0, &record, &line);
    carry_two_rates(&facts, &line);
    journal_append(&journal, &line);
    journal_close(&journal);
    release_stop_signals();

    std::string told = formatted("adjustment factor: %s\n               was %s\n", factor_text(record.adj_factor).c_str(),
                                 factor_text(before.adj_factor).c_str());
    std::string since = drift.restores_rate
                            ? "before and since the wrong setting found " + set_wrong_date(&drift.fit, facts.rtc_local)
                            : "since about " + reading_text(drift.fit.change_at, facts.rtc_local).substr(0, 10);
    // Two rates with no change of rate: the whole history's average.
    if (facts.two_rates_confirmed && !drift.fit.rate_change) since = "the two rates' average";
    told += formatted("fitted rate:       %s, %s\n", clock_rate_text(drift.fit.rate, drift.fit.rate_sigma).c_str(),
                      since.c_str());
    if (facts.two_rates_confirmed) told += two_rates_text(&facts, record.adj_factor);
    told += formatted("calibration start: %s (was %s)\n", time_text(&now).c_str(), time_text(&before.base_time).c_str());
    if (owes_error) {
        told += formatted("owed now:          %+.3f s, the RTC's error the readings tell (by the rates before %+.3f s), "
                          "carried to the next automatic run\n",
                          owed + 0.0, owed_by_rates);
    } else {
        told += formatted("owed now:          %+.3f s by the old factor, carried to the next automatic run\n", owed);
    }
    told += error_now_text(&drift, owed);
    stream_print(std_out, "%s", told.c_str());
    end_run(EXIT_DONE);
}
