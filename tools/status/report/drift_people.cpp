/*
 * Builds the labelled lines that tell people about the fitted drift. drift_lines_for_people first
 * deals with a journal that is absent, unreadable or unknown and with a fit of too few
 * corrections, returning early each time, so the lines after that can draw on the fit's figures.
 * It then adds the fit, its noise and the present error, next the findings that apply, such as two
 * rates or a change of rate, and last the readings left out and the count of unread lines. The
 * helpers above it each word one value. The table report prints these same lines above its rows.
 */
#include <cmath>
#include <cstring>

#include "infofile/default_inf_file.h"
#include "report/drift_report.h"
#include "report/drift_words.h"
#include "report/report_text.h"
#include "report/setting_words.h"
#include "report/two_rate_words.h"

namespace {

std::string ppm_text(double rate, double sigma) { return clock_rate_text(rate, sigma); }

// The residual keeps its sign, so the sigmas are shown as a bare magnitude. The caller appends
// what the verdict means.
std::string point_text(const fit_point* point) {
    return formatted("%s (%+ld s): off by %+.1f s, %.0f sigma", point->entry->when.c_str(), point->entry->step,
                     point->residual, std::fabs(point->sigmas));
}

// The lines of the journal left out of the history, by reason: cut short
// or out of their form, which skewadj counts as damage and keeps aside at
// its next run; or out of time order.
key_value unread_line(const status_drift* drift) {
    long damaged = drift->history.lines_skipped;
    long disordered = drift->history.lines_out_of_order;
    long count = damaged + disordered;
    if (count == 0) return {"journal unread", "0 lines"};
    // Needed only where one reason applies: with both, the count is at least two and the text can
    // say "lines" outright.
    auto plural = [](long lines) { return lines == 1 ? "" : "s"; };
    if (disordered == 0) {
        return {"journal unread", formatted("%ld line%s damaged or cut short, left out of the history", count,
                                            plural(count))};
    }
    if (damaged == 0) {
        return {"journal unread", formatted("%ld line%s out of time order, left out of the history", count,
                                            plural(count))};
    }
    return {"journal unread", formatted("%ld lines: %ld damaged or cut short, %ld out of time order, left out of "
                                        "the history",
                                        count, damaged, disordered)};
}

// Where the history begins: the last install, or a setting or a rate put
// into the file after it.
const char* start_name(const drift_history* history) {
    // Only the first entry's kind counts. An empty history, or a first entry of another kind,
    // reads as "install".
    if (history->entries.empty()) return "install";
    int kind = history->entries.front().kind;
    return kind == ENTRY_SETTING ? "setting" : kind == ENTRY_RATE ? "new rate" : "install";
}

std::string signed_seconds(double seconds, double sigma) {
    /* as shown, and + 0.0 turns -0.00 into +0.00 */
    double shown = std::round(seconds * 100.0) / 100.0 + 0.0;
    // The sign and the word both come from the rounded value, so they cannot contradict each
    // other: -0.004 shows as +0.00 and "ahead", -0.006 as -0.01 and "behind".
    return formatted("%+.2f +/- %.2f s (the RTC %s)", shown, sigma, shown < 0.0 ? "behind" : "ahead");
}

}  // namespace

// The order of the calls is the order of the report. A key_value holds its label as a bare
// pointer, so labels must outlive the vector; string literals do.
std::vector<key_value> drift_lines_for_people(const status_facts* facts, const status_drift* drift) {
    std::vector<key_value> lines;
    const drift_fit& fit = drift->fit;
    if (drift->journal == HISTORY_NO_JOURNAL) {
        lines.emplace_back("drift fit", "no journal, " + drift->history.path + ": nothing to fit");
        return lines;
    }
    if (drift->journal == HISTORY_UNREADABLE) {
        lines.emplace_back("drift fit", "the journal " + drift->history.path + " cannot be read: nothing to fit");
        return lines;
    }
    if (drift->journal == HISTORY_UNKNOWN) {
        lines.emplace_back("drift fit", "the journal " + drift->history.path + " is not one this version reads");
        return lines;
    }
    if (fit.status == FIT_TOO_FEW) {
        lines.emplace_back("drift fit", formatted("too few corrections by hand to fit: %d since the %s, two "
                                                  "are needed",
                                                  fit.by_hand, start_name(&drift->history)));
        // Told here too, before the early return, because lines left out of the history may be why
        // there are too few corrections.
        lines.push_back(unread_line(drift));
        return lines;
    }
    // With more points than corrections by hand, the place where the history begins is named as
    // well: 5 points and 4 by hand read "(the install, 4 corrections by hand)". With equal numbers
    // the start is left out.
    std::string start = fit.points.size() > static_cast<std::size_t>(fit.by_hand)
                            ? formatted("the %s, ", start_name(&drift->history))
                            : "";
    lines.emplace_back("drift fit", formatted("the RTC %s, over %d of %zu readings (%s%d corrections by hand); %s the factor",
                                              ppm_text(fit.rate, fit.rate_sigma).c_str(), fit.used, fit.points.size(),
                                              start.c_str(),
                                              fit.by_hand,
                                              drift->agrees ? "agrees with" : "disagrees with"));
    std::string noise = formatted("%.2f s a correction assumed (a reading to %.1f s, whole-second rounding %.2f s)",
                                  fit.noise_sigma, READING_SIGMA, ROUNDING_SIGMA);
    /* widened by less than 5 %, it would read "1.0 times" */
    if (fit.birge_ratio >= 1.05) {
        noise += formatted("; the corrections scatter %.1f times that, and the uncertainty with them", fit.birge_ratio);
    }
    lines.emplace_back("fit noise", noise);
    // Without a reading of the RTC the estimate holds for now_at instead of this moment, so that
    // time is put into the line.
    std::string now = facts->clock_read ? "" : " at " + reading_text(drift->now_at, facts->rtc_local);
    lines.emplace_back("rtc error now",
                       formatted("%s%s; %d readings over %.1f days, scatter %.2f s",
                                 signed_seconds(drift->now_error, drift->now_sigma).c_str(), now.c_str(), fit.used,
                                 drift->span / SECONDS_PER_DAY, drift->scatter));
    if (tells_two_rates(drift)) {
        lines.emplace_back("two rates", two_rates_text(&fit));
        // The text may be empty, in which case the line is left out altogether.
        std::string next = next_check_text(drift, facts->rtc_local);
        if (!next.empty()) lines.emplace_back("next check", next);
    }
    if (fit.rate_change) {
        // Here fit.rate is the rate since the change and earlier_rate the one before it. The first
        // ten characters of reading_text are the date; the time of day is dropped, as the line
        // says "about".
        lines.emplace_back("rate change", formatted("from about %s: %s before, %s since",
                                                    reading_text(fit.change_at, facts->rtc_local).substr(0, 10).c_str(),
                                                    ppm_text(fit.earlier_rate, fit.earlier_rate_sigma).c_str(),
                                                    ppm_text(fit.rate, fit.rate_sigma).c_str()));
    }
    std::string set_wrong = set_wrong_text(&fit, facts->rtc_local);
    if (!set_wrong.empty()) lines.emplace_back("setting elsewhere", set_wrong);
    // Compares the text of the path, so the suggested command carries -f only when the file is not
    // the default one. Naming the default path by hand still gives the short command.
    bool named = std::strcmp(facts->inf_file, DEFAULT_INF_FILE) != 0;
    // At most one offer is made, since each of them suggests the same command: restoring a rate
    // comes first, then a confirmed change of rate, then two confirmed rates.
    if (drift->restores_rate) {
        lines.emplace_back("new rate", restore_offer_text(apply_rate_command(facts->inf_file, named)));
    } else if (drift->rate_verdict == RATE_APPLIES) {
        lines.emplace_back("new rate", formatted("confirmed: %s makes the rate since the change the factor and "
                                                 "begins a new calibration period",
                                                 apply_rate_command(facts->inf_file, named).c_str()));
    } else if (drift->two_rates_confirmed) {
        // Splits the mean rate so that the time-weighted mean of the two parts is fit.rate again.
        // With a rate of 10 ppm, a share off of 0.25 and a difference of 4 ppm, running is 9 and
        // off is 13, and 0.75 * 9 + 0.25 * 13 = 10.
        double running = fit.rate - fit.share_off * fit.offered_difference;
        double off = fit.rate + (1.0 - fit.share_off) * fit.offered_difference;
        // The percentage turns fit.evidence, taken as the logarithm of the odds, into a
        // probability: 0 gives 50 %, 3 gives 95 %.
        lines.emplace_back("new rates", formatted("confirmed: %s makes %+.3f ppm while running and %+.3f ppm while "
                                                  "off the file's (the difference weighed by the odds of two rates, "
                                                  "%.0f %%), each interval corrected by its own time running and off",
                                                  apply_rate_command(facts->inf_file, named).c_str(),
                                                  running * 1e6, off * 1e6, 100.0 / (1.0 + std::exp(-fit.evidence))));
    }
    // One line for each point left out, so a label can occur several times; the result is a list,
    // not a map. Points with other verdicts add nothing.
    for (const fit_point& point : fit.points) {
        if (point.verdict == POINT_BLUNDER) lines.emplace_back("blunder", point_text(&point) + ": left out");
        if (point.verdict == POINT_UNCONFIRMED) {
            lines.emplace_back("unconfirmed", point_text(&point) +
                                                  ": left out; a blunder, or a change of rate if the next "
                                                  "correction agrees with it");
        }
    }
    lines.push_back(unread_line(drift));
    return lines;
}
