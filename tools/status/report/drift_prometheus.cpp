/*
 * Writes the journal's counts and the fitted drift as Prometheus text, in stages that each need
 * more to be known. An unread journal gives no text, a journal without a finished fit gives the
 * counts alone, a finished fit adds its gauges, and the gauges for running and off follow only
 * where two rates can be told. What is not known is therefore absent instead of reading as zero.
 * All of it is appended to one string, mostly through the local gauge function.
 */
#include "report/drift_report.h"
#include "report/drift_words.h"
#include "report/report_text.h"
#include "model/setting_elsewhere.h"
#include "report/two_rate_words.h"

std::string drift_metrics(const status_drift* drift) {
    if (drift->journal != HISTORY_READ) return "";
    const drift_fit& fit = drift->fit;
    // Both kinds are samples of one metric, so they share a single HELP and TYPE pair and stand
    // together, as the text format demands.
    std::string text = formatted("# HELP skewadj_corrections_total Corrections recorded in the journal, by kind.\n"
                                 "# TYPE skewadj_corrections_total counter\n"
                                 "skewadj_corrections_total{kind=\"manual\"} %ld\n"
                                 "skewadj_corrections_total{kind=\"auto\"} %ld\n",
                                 drift->history.manual_count, drift->history.auto_count);
    // Writes one metric with a single unlabelled sample; metrics with labels are formatted by
    // hand. The value comes as text, so each call picks its own precision. The help goes in as it
    // is and must hold no newline or backslash, which the format would want escaped.
    auto gauge = [&text](const char* name, const char* help, const std::string& value) {
        text += formatted("# HELP %s %s\n# TYPE %s gauge\n%s %s\n", name, help, name, name, value.c_str());
    };
    // The sum of the two reasons given separately below: 2 damaged and 1 out of order read 3. The
    // total has a name of its own, so adding up the labelled samples does not count it twice.
    gauge("skewadj_journal_lines_unread",
          "Lines of the journal left out of the history: damaged, cut short or out of time order.",
          formatted("%ld", drift->history.lines_skipped + drift->history.lines_out_of_order));
    text += formatted("# HELP skewadj_journal_lines_unread_by_reason Lines of the journal left out of the history, "
                      "by reason.\n"
                      "# TYPE skewadj_journal_lines_unread_by_reason gauge\n"
                      "skewadj_journal_lines_unread_by_reason{reason=\"damaged\"} %ld\n"
                      "skewadj_journal_lines_unread_by_reason{reason=\"out_of_order\"} %ld\n",
                      drift->history.lines_skipped, drift->history.lines_out_of_order);
    // The gauges below describe a finished fit, so none of them is written without one.
    if (fit.status != FIT_DONE) return text;
    // The sign is turned to match the factor: an RTC gaining 15 ppm has a rate of 1.5e-05 and is
    // written as -1.5e-05.
    gauge("skewadj_drift_fit_ratio",
          "The recent drift fitted over the corrections by hand, as the factor: negative, the real-time clock gains.",
          formatted("%.10g", correction_ratio(fit.rate)));
    gauge("skewadj_drift_fit_uncertainty_ratio", "The 1-sigma uncertainty of the fitted drift.",
          formatted("%.10g", fit.rate_sigma));
    gauge("skewadj_drift_fit_blunder", "1 when a correction by hand disagrees with the others and is left out.",
          fit.blunders > 0 ? "1" : "0");
    gauge("skewadj_drift_fit_unconfirmed", "1 when the newest correction by hand disagrees with the fit.",
          fit.unconfirmed ? "1" : "0");
    gauge("skewadj_drift_fit_rate_change", "1 when the drift changed rate during the history.",
          fit.rate_change ? "1" : "0");
    // The time of the setting doubles as the flag: zero or less counts as none found.
    gauge("skewadj_drift_fit_set_wrong", "1 when the clock was set wrong elsewhere and the readings after confirm it.",
          fit.set_wrong_at > 0 ? "1" : "0");
    gauge("skewadj_drift_fit_set_wrong_unconfirmed",
          "1 when the newest correction by hand is far off alone: maybe a setting made elsewhere.",
          fit.set_wrong_maybe ? "1" : "0");
    // setting_correction is asked only once setting_found_by has given a point. The 0L keeps the
    // value a long, as %ld needs.
    gauge("skewadj_drift_fit_set_wrong_seconds",
          "The correction by hand that undid a setting made elsewhere, whole seconds; 0 when none.",
          formatted("%ld", setting_found_by(&fit) != nullptr ? setting_correction(&fit) : 0L));
    // Turned round from agrees, so that 1 marks the trouble, as in the gauges for a blunder or an
    // unconfirmed reading.
    gauge("skewadj_drift_fit_disagrees", "1 when the fitted drift and the adjustment factor disagree.",
          drift->agrees ? "0" : "1");
    gauge("skewadj_rtc_error_estimate_seconds",
          "The real-time clock's error now, from the fitted drift and the steps made: positive, it is ahead.",
          formatted("%.6f", drift->now_error));
    gauge("skewadj_rtc_error_estimate_uncertainty_seconds", "The 1-sigma uncertainty of that error.",
          formatted("%.6f", drift->now_sigma));
    gauge("skewadj_drift_fit_readings", "The readings of the clock's error the fit uses.", formatted("%d", fit.used));
    gauge("skewadj_drift_fit_span_seconds", "The time from the first reading fitted to the last.",
          formatted("%.0f", drift->span));
    gauge("skewadj_drift_fit_scatter_seconds", "The spread of the readings about the fit.",
          formatted("%.6f", drift->scatter));
    // Follows the verdict on a change of rate alone; two confirmed rates, which the same command
    // applies, have their own gauge at the end.
    gauge("skewadj_drift_fit_rate_applicable",
          "1 when a change of rate is confirmed and skewadj-status --apply-rate would put it into the file.",
          drift->rate_verdict == RATE_APPLIES ? "1" : "0");
    // The same test decides whether the lines for people and the picture tell two rates, so the
    // reports agree on when to show them.
    if (!tells_two_rates(drift)) return text;
    // Rates are held in seconds per second, hence the factor of a million: 1.5e-05 is written as
    // 15.000000. Unlike the fit ratio above, these keep the clock's own sign.
    gauge("skewadj_drift_fit_rate_running_ppm",
          "The real-time clock's rate while the machine runs, parts per million: positive, it gains.",
          formatted("%.6f", fit.rate_running * 1e6));
    gauge("skewadj_drift_fit_rate_running_uncertainty_ppm", "The 1-sigma uncertainty of the rate while running.",
          formatted("%.6f", fit.rate_running_sigma * 1e6));
    gauge("skewadj_drift_fit_rate_off_ppm",
          "The real-time clock's rate while the machine is off or asleep, parts per million: positive, it gains.",
          formatted("%.6f", fit.rate_off * 1e6));
    gauge("skewadj_drift_fit_rate_off_uncertainty_ppm", "The 1-sigma uncertainty of the rate while off.",
          formatted("%.6f", fit.rate_off_sigma * 1e6));
    gauge("skewadj_drift_fit_share_off", "The share of the time the machine was off or asleep, 0 to 1.",
          formatted("%.4f", fit.share_off));
    gauge("skewadj_drift_fit_two_rates", "1 when the readings tell the rate while off from the rate while running.",
          fit.two_rates ? "1" : "0");
    gauge("skewadj_drift_fit_two_rates_applicable",
          "1 when two rates are confirmed and skewadj-status --apply-rate would put them into the file.",
          drift->two_rates_confirmed ? "1" : "0");
    return text;
}
