/*
 * Turns the gathered facts and drift into an ordered list of JSON members, each value already
 * finished JSON text. Strings pass through the quoting helper, numbers through one format, and a
 * value that does not hold becomes null, so the main members are present in every report. The two
 * rates' members are the exception: they are appended at the end or left out together. Nothing is
 * measured or fitted here, so the drift must have been gathered first.
 */
#include "report/drift_report.h"
#include "report/drift_words.h"
#include "report/report_text.h"
#include "report/setting_words.h"
#include "report/two_rate_words.h"
#include "model/setting_elsewhere.h"

namespace {

// A JSON string: quotes, backslashes (a DOS path's) and control characters
// escaped.
std::string json_quoted(const std::string& text) {
    std::string result(1, '"');
    for (char ch : text) {
        if (ch == '"' || ch == '\\') {
            result += '\\';
            result += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            result += formatted("\\u%04x", static_cast<unsigned char>(ch));
        } else {
            result += ch;
        }
    }
    return result + '"';
}

// The journal's state is asked before the fit's, so a missing or unreadable journal is named as
// such and not as too few corrections. Every fit status but FIT_DONE gets that last name.
std::string fit_state_name(const status_drift* drift) {
    if (drift->journal == HISTORY_NO_JOURNAL) return "no_journal";
    if (drift->journal == HISTORY_UNKNOWN) return "unknown_journal";
    if (drift->journal == HISTORY_UNREADABLE) return "unreadable_journal";
    return drift->fit.status == FIT_DONE ? "fitted" : "too_few_corrections";
}

// The value is built before this function can choose null, so the callers' expressions must be
// able to run even where their result is dropped.
std::string or_null(bool known, const std::string& value) { return known ? value : "null"; }

// Ten significant digits, with an exponent for small values: 0.0000123 becomes 1.23e-05, which
// JSON accepts as a number.
std::string json_number(double value) { return formatted("%.10g", value); }

// The readings left out, as JSON objects: the blunders as an array, the
// unconfirmed one alone (null when there is none).
void left_out_json(const drift_fit* fit, std::string* blunders, std::string* unconfirmed) {
    std::string listed;
    std::string newest = "null";
    for (const fit_point& point : fit->points) {
        if (point.verdict == POINT_USED) continue;
        std::string item = formatted("{\"date\": \"%s\", \"step_seconds\": %ld, \"off_seconds\": %.3f, \"sigmas\": %.1f}",
                                     point.entry->when.c_str(), point.entry->step, point.residual, point.sigmas);
        if (point.verdict == POINT_UNCONFIRMED) {
            // Only one unconfirmed reading can be told: a later one would replace it, while the
            // blunders add up in the order of the points.
            newest = item;
        } else {
            if (!listed.empty()) listed += ", ";
            listed += item;
        }
    }
    // With no blunders this gives an empty array, not null; null is left to mean that there is no
    // fit.
    blunders->assign("[" + listed + "]");
    unconfirmed->swap(newest);
}

}  // namespace

namespace {

// The two rates' members, the clock's own sign; only where the journal
// tells time off, so that a report of a machine always on stays as it was.
void two_rates_json(const status_facts* facts, const status_drift* drift, std::vector<key_value>* members) {
    if (!tells_two_rates(drift)) return;
    const drift_fit& fit = drift->fit;
    bool planned = drift->next.reason != NEXT_NONE;
    // The offered difference is the rate off less the rate running, so it is positive where the
    // clock gains more while off. The two flags answer different questions: two_rates needs
    // evidence above 2, while the offer needs only evidence above 0, or two rates in force,
    // besides its other conditions. Evidence of 1 can thus give false for the first and true for
    // the second. Rates already in force as fitted make the second false.
    std::vector<key_value> more = {
        {"rate_running_ppm", json_number(fit.rate_running * 1e6)},
        {"rate_running_sigma_ppm", json_number(fit.rate_running_sigma * 1e6)},
        {"rate_off_ppm", json_number(fit.rate_off * 1e6)},
        {"rate_off_sigma_ppm", json_number(fit.rate_off_sigma * 1e6)},
        {"share_off", json_number(fit.share_off)},
        {"two_rates", fit.two_rates ? "true" : "false"},
        {"two_rates_evidence", json_number(fit.evidence)},
        {"two_rates_can_be_applied", drift->two_rates_confirmed ? "true" : "false"},
        {"two_rates_offered_difference_ppm", json_number(fit.offered_difference * 1e6)},
        {"next_check", or_null(planned, json_quoted(reading_text(drift->next.at, facts->rtc_local)))},
        {"next_check_reason", or_null(planned, json_quoted(next_reason_name(drift->next.reason)))},
    };
    members->insert(members->end(), more.begin(), more.end());
}

}  // namespace

std::vector<key_value> drift_members_json(const status_facts* facts, const status_drift* drift) {
    const drift_fit& fit = drift->fit;
    // Each condition narrows the one before: the journal's counts need only a journal read, the
    // fit's figures a finished fit as well, and the details of a rate change or a wrong setting
    // also that such a thing was found.
    bool read = drift->journal == HISTORY_READ;
    bool done = read && fit.status == FIT_DONE;
    bool changed = done && fit.rate_change;
    bool found = done && setting_found_by(&fit) != nullptr;
    std::string blunders;
    std::string unconfirmed;
    // Runs whatever the fit's state; without points it leaves an empty array and null, and the
    // members below show them only when the fit is done.
    left_out_json(&fit, &blunders, &unconfirmed);
    // One rate is told in three units: a ratio of 1e-6 is 1 ppm and 0.0864 seconds a day. These go
    // through correction_ratio, while drift_fit_clock_ppm and the direction use the clock's own
    // rate, where negative means it loses and exactly zero reads as gains. The noise is given
    // without a condition. Whether the rate can be applied needs only a journal read, so too few
    // readings give false there, not null.
    std::vector<key_value> members = {
        {"journal", json_quoted(drift->history.path)},
        {"drift_fit", json_quoted(fit_state_name(drift))},
        {"corrections_manual", or_null(read, formatted("%ld", drift->history.manual_count))},
        {"corrections_auto", or_null(read, formatted("%ld", drift->history.auto_count))},
        {"journal_lines_unread",
         or_null(read, formatted("%ld", drift->history.lines_skipped + drift->history.lines_out_of_order))},
        {"journal_lines_unread_by_reason",
         or_null(read, formatted("{\"damaged\": %ld, \"out_of_order\": %ld}", drift->history.lines_skipped,
                                 drift->history.lines_out_of_order))},
        {"drift_fit_readings", or_null(read, formatted("%zu", fit.points.size()))},
        {"drift_fit_readings_used", or_null(done, formatted("%d", fit.used))},
        {"drift_fit_ratio", or_null(done, json_number(correction_ratio(fit.rate)))},
        {"drift_fit_uncertainty_ratio", or_null(done, json_number(fit.rate_sigma))},
        {"drift_fit_ppm", or_null(done, json_number(correction_ratio(fit.rate) * 1e6))},
        {"drift_fit_uncertainty_ppm", or_null(done, json_number(fit.rate_sigma * 1e6))},
        {"drift_fit_seconds_per_day", or_null(done, json_number(correction_ratio(fit.rate) * SECONDS_PER_DAY))},
        {"drift_fit_uncertainty_seconds_per_day", or_null(done, json_number(fit.rate_sigma * SECONDS_PER_DAY))},
        {"drift_fit_direction", or_null(done, fit.rate < 0.0 ? "\"loses\"" : "\"gains\"")},
        {"drift_fit_clock_ppm", or_null(done, json_number(fit.rate * 1e6))},
        {"drift_fit_agrees_with_factor", or_null(done, drift->agrees ? "true" : "false")},
        {"drift_fit_noise_seconds", json_number(fit.noise_sigma)},
        {"drift_fit_scatter_ratio", or_null(done, json_number(fit.birge_ratio))},
        {"rate_change", or_null(done, fit.rate_change ? "true" : "false")},
        {"rate_change_start", or_null(changed, json_quoted(reading_text(fit.change_at, facts->rtc_local)))},
        {"rate_change_start_uncertainty_days", or_null(changed, json_number(fit.change_at_sigma / SECONDS_PER_DAY))},
        {"rate_before_ppm", or_null(changed, json_number(correction_ratio(fit.earlier_rate) * 1e6))},
        {"rate_before_uncertainty_ppm", or_null(changed, json_number(fit.earlier_rate_sigma * 1e6))},
        {"set_wrong", or_null(done, fit.set_wrong_at > 0 ? "true" : "false")},
        {"set_wrong_unconfirmed", or_null(done, fit.set_wrong_maybe ? "true" : "false")},
        {"set_wrong_before", or_null(found, json_quoted(set_wrong_date(&fit, facts->rtc_local)))},
        {"set_wrong_seconds", or_null(found, formatted("%ld", setting_correction(&fit)))},
        {"blunders", or_null(done, blunders)},
        {"unconfirmed", or_null(done, unconfirmed)},
        {"rtc_error_now_seconds", or_null(done, json_number(drift->now_error))},
        {"rtc_error_now_uncertainty_seconds", or_null(done, json_number(drift->now_sigma))},
        {"rtc_error_now_at", or_null(done, json_quoted(reading_text(drift->now_at, facts->rtc_local)))},
        {"drift_fit_span_seconds", or_null(done, json_number(drift->span))},
        {"drift_fit_scatter_seconds", or_null(done, json_number(drift->scatter))},
        {"rate_can_be_applied", or_null(read, drift->rate_verdict == RATE_APPLIES ? "true" : "false")},
        {"rate_restores_displaced", or_null(read, drift->restores_rate ? "true" : "false")},
    };
    // Appended last, so the members above keep their places whether or not two rates are told.
    two_rates_json(facts, drift, &members);
    return members;
}
