#include "talk/last_run.h"

#include "model/drift_history.h"
#include "report/report_text.h"

namespace {

/* a slew of less than this is done by the time anyone reads the line */
constexpr double SLEW_SHOWN = 0.0005;

// The drift the file's factor corrects, as the clock keeps it: a clock that
// gains needs a correction back, a negative factor.
std::string drift_words(double factor) {
    if (factor == 0.0) return "nothing learned of the drift yet";
    double gain_per_day = -factor * SECONDS_PER_DAY;
    double magnitude = gain_per_day < 0.0 ? -gain_per_day : gain_per_day;
    return formatted("the RTC %s %.1f s a day (%+.1f ppm)", gain_per_day > 0.0 ? "gains" : "loses", magnitude,
                     -factor * 1e6);
}

std::string step_words(long step, bool slewing, double slew_left) {
    if (step == 0) return "no step";
    if (slewing) return formatted("stepped the RTC by %+ld s, the system clock slewing (%.3f s to go)", step, slew_left);
    return formatted("stepped the clocks by %+ld s", step);
}

std::string what_was_done(const status_facts* facts, const journal_line* line, bool slewing, double slew_left) {
    long step = line->step;
    double residue = facts->record.adj_residue;
    std::string drift = drift_words(facts->record.adj_factor);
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

std::string last_run_line(const status_facts* facts, const drift_history* history, bool slewing, double slew_left) {
    bool shown = slewing && (slew_left > SLEW_SHOWN || slew_left < -SLEW_SHOWN);
    if (!history->has_last) return "skewadj: no journal tells what the last run did; " +
                                   drift_words(facts->record.adj_factor) + ".\n";
    return "skewadj: " + what_was_done(facts, &history->last, shown, slew_left) + ".\n";
}
