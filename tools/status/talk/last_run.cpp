#include "talk/last_run.h"

#include <cstring>

#include "infofile/default_inf_file.h"
#include "model/drift_history.h"
#include "model/rate_adoption.h"
#include "report/drift_words.h"
#include "report/report_text.h"
#include "talk/hand_check.h"

namespace {

/* a slew of less than this is done by the time anyone reads the line */
constexpr double SLEW_SHOWN = 0.0005;

// The clock's own rate, seconds gained per second: gains or loses, a day and
// in ppm.
std::string rate_words(double rate) {
    double gain_per_day = rate * SECONDS_PER_DAY;
    double magnitude = gain_per_day < 0.0 ? -gain_per_day : gain_per_day;
    return formatted("%s %.1f s a day (%+.1f ppm)", gain_per_day > 0.0 ? "gains" : "loses", magnitude, rate * 1e6);
}

// The drift the file's factor corrects, as the clock keeps it: a clock that
// gains needs a correction back, a negative factor.
std::string drift_words(double factor) {
    if (factor == 0.0) return "nothing learned of the drift yet";
    return "the RTC " + rate_words(-factor);
}

// The file's drift, and the fit's where the report says they disagree, with
// the command that adopts it where it may be adopted.
std::string drift_told(const status_facts* facts, const status_drift* drift) {
    std::string told = drift_words(facts->record.adj_factor);
    if (drift->journal != HISTORY_READ || drift->fit.status != FIT_DONE || drift->agrees) return told;
    told += "; the fit says the RTC " + rate_words(drift->fit.rate);
    if (drift->rate_verdict != RATE_APPLIES) return told;
    bool named = std::strcmp(facts->inf_file, DEFAULT_INF_FILE) != 0;
    return told + ": " + apply_rate_command(facts->inf_file, named);
}

std::string step_words(long step, bool slewing, double slew_left) {
    if (step == 0) return "no step";
    if (slewing) return formatted("stepped the RTC by %+ld s, the system clock slewing (%.3f s to go)", step, slew_left);
    return formatted("stepped the clocks by %+ld s", step);
}

std::string what_was_done(const status_facts* facts, const status_drift* known, bool slewing, double slew_left) {
    const journal_line* line = &known->history.last;
    long step = line->step;
    double residue = facts->record.adj_residue;
    std::string drift = drift_told(facts, known);
    switch (line->kind) {
        case JOURNAL_AUTO:
        case JOURNAL_FOLD:
            return step_words(step, slewing, slew_left) + formatted("; %+.3f s carried to the next run; ", residue) +
                   drift;
        case JOURNAL_MANUAL:
            return "corrected by hand: " + step_words(step, slewing, slew_left) + "; learned: " + drift;
        case JOURNAL_SETTING:
            return "set by hand: " + step_words(step, slewing, slew_left) + "; a new calibration period, " + drift;
        case JOURNAL_INSTALL:
            return "a new calibration installed; " + drift;
        case JOURNAL_RESET:
            return "a new calibration period begun; " + drift;
        case JOURNAL_RATE:
            return "a new rate adopted and a new calibration period begun; " + drift;
        case JOURNAL_CHECK:
            return "a check recorded, " + check_text(line->total) + "; " + drift;
        case JOURNAL_SHUTDOWN:
            return "the machine's shutdown recorded; " + drift;
        case JOURNAL_HOUR:
            return formatted("stepped the clocks an hour %s", step > 0 ? "forward" : "back");
        case JOURNAL_INTENT:
            return formatted("a step of %+ld s cut off before its record; the next run settles it", step);
        case JOURNAL_UNDONE:
            return formatted("a step of %+ld s that never reached the clocks", step);
        default:
            return "nothing known of the last run";
    }
}

}  // namespace

std::string last_run_line(const status_facts* facts, const status_drift* drift, bool slewing, double slew_left) {
    bool shown = slewing && (slew_left > SLEW_SHOWN || slew_left < -SLEW_SHOWN);
    if (!drift->history.has_last) return "skewadj: no journal tells what the last run did; " +
                                         drift_words(facts->record.adj_factor) + ".\n";
    return "skewadj: " + what_was_done(facts, drift, shown, slew_left) + ".\n";
}
