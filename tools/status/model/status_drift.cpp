#include "model/status_drift.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "infofile/default_inf_file.h"
#include "machine/machine_ops.h"
#include "report/report_text.h"
#include "report/shell_word.h"

namespace {

const char* verdict_name(int verdict) {
    return verdict == POINT_BLUNDER ? "blunder" : verdict == POINT_UNCONFIRMED ? "unconfirmed" : "used";
}

/* in the factor's sense: seconds of correction per second, negative when the RTC gains */
double correction_ratio(double rate) { return -rate; }

std::string ppm_text(double rate, double sigma) { return clock_rate_text(rate, sigma); }

std::string point_text(const fit_point* point) {
    return formatted("%s (%+ld s): off by %+.1f s, %.0f sigma", point->entry->when.c_str(), point->entry->step,
                     point->residual, std::fabs(point->sigmas));
}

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

std::string fit_state_name(const status_drift* drift) {
    if (drift->journal == HISTORY_NO_JOURNAL) return "no_journal";
    if (drift->journal == HISTORY_UNKNOWN) return "unknown_journal";
    return drift->fit.status == FIT_DONE ? "fitted" : "too_few_corrections";
}

std::string without_trailing_blanks(const std::string& text) {
    std::string result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t last = text.find_last_not_of(' ', end == start ? start : end - 1);
        result += text.substr(start, last == std::string::npos || last < start ? 0 : last + 1 - start) + "\n";
        start = end + 1;
    }
    return result;
}

double days_of(const drift_fit* fit, double seconds) { return (seconds - fit->origin) / SECONDS_PER_DAY; }

// The lines of the journal that could not be read: cut short or out of their
// form, which skewadj counts as damage and keeps aside at its next run.
key_value unread_line(const status_drift* drift) {
    long count = drift->history.lines_skipped;
    if (count == 0) return {"journal unread", "0 lines"};
    return {"journal unread", formatted("%ld line%s damaged or cut short, left out of the history", count,
                                        count == 1 ? "" : "s")};
}

const char* entry_name(int kind) {
    return kind == ENTRY_MANUAL ? "hand" : kind == ENTRY_SETTING ? "setting" : kind == ENTRY_RATE ? "rate" : "install";
}

// Where the history begins: the last install, or a setting or a rate put
// into the file after it.
const char* start_name(const drift_history* history) {
    if (history->entries.empty()) return "install";
    int kind = history->entries.front().kind;
    return kind == ENTRY_SETTING ? "setting" : kind == ENTRY_RATE ? "new rate" : "install";
}

// The readings' spread about the fit, in seconds, over the freedom the
// fit leaves them.
double scatter_of(const drift_fit* fit) {
    double squares = 0.0;
    for (const fit_point& point : fit->points) {
        if (point.verdict == POINT_USED) squares += point.residual * point.residual;
    }
    int freedom = fit->used - fit->model.count;
    return std::sqrt(squares / std::max(freedom > 0 ? freedom : fit->used, 1));
}

int verdict_on_rate(const drift_fit* fit, double scatter) {
    if (fit->status != FIT_DONE || !fit->rate_change || fit->unconfirmed) return RATE_NO_CHANGE;
    if (fit->used - fit->model.count < LEAST_SPARE_READINGS) return RATE_FEW;
    if (scatter > MOST_SCATTER * fit->noise_sigma) return RATE_SCATTERS;
    return factor_beyond_drift(fit->rate) ? RATE_BEYOND : RATE_APPLIES;
}

// The RTC's error at the moment: the fitted uncorrected error there less
// every step made, which the journal's last line holds. When the newest
// reading is left out unconfirmed, the clock was still set right by it, as
// a change of rate would have it, or set wrong, as a blunder would: the
// error is then put between the two, its interval wide enough for both.
void estimate_error_now(const drift_fit* fit, const history_entry* last, double at, double* error, double* sigma) {
    double days = days_of(fit, at);
    *error = fit_value(fit, days) - last->uncorrected;
    *sigma = fit_sigma(fit, days);
    const fit_point& newest = fit->points.back();
    if (newest.verdict != POINT_UNCONFIRMED) return;
    double drifted = fit->rate_sigma * (at - newest.entry->at);
    double noise = fit->noise_sigma * fit->birge_ratio;
    double set_right = *error + newest.residual;
    double widest = std::max(*sigma, std::sqrt(noise * noise + drifted * drifted));
    double half = (*error - set_right) / 2.0;
    *error = set_right + half;
    *sigma = std::sqrt(widest * widest + half * half);
}

std::string signed_seconds(double seconds, double sigma) {
    /* as shown, and + 0.0 turns -0.00 into +0.00 */
    double shown = std::round(seconds * 100.0) / 100.0 + 0.0;
    return formatted("%+.2f +/- %.2f s (the RTC %s)", shown, sigma, shown < 0.0 ? "behind" : "ahead");
}

}  // namespace

void gather_status_drift(const status_facts* facts, status_drift* drift) {
    *drift = {};
    drift->journal = read_drift_history(journal_path(facts->inf_file), facts->rtc_local, &drift->history);
    drift->history.setting_loss = machine_setting_loss(machine_setting());
    fit_drift(&drift->history, &drift->fit);
    const drift_fit& fit = drift->fit;
    if (fit.status == FIT_DONE) {
        status_figures figures = {};
        derive_status_figures(facts, &figures);
        drift->agrees = fit_agrees_with_factor(&fit, facts->record.adj_factor, figures.calibration_seconds);
        const history_entry& last = drift->history.entries.back();
        drift->now_at = facts->clock_read ? epoch_seconds(&facts->now, facts->rtc_local) : last.at;
        estimate_error_now(&fit, &last, drift->now_at, &drift->now_error, &drift->now_sigma);
        drift->scatter = scatter_of(&fit);
        drift->span = fit.points.back().entry->at - fit.points.front().entry->at;
    }
    drift->rate_verdict = verdict_on_rate(&fit, drift->scatter);
}

std::string clock_rate_text(double rate, double sigma) {
    return formatted("%s %.3f +/- %.3f s a day (%+.3f +/- %.3f ppm)", rate < 0.0 ? "loses" : "gains",
                     std::fabs(rate) * SECONDS_PER_DAY, sigma * SECONDS_PER_DAY, rate * 1e6, sigma * 1e6);
}

std::string rate_refusal(const status_drift* drift) {
    const drift_fit& fit = drift->fit;
    switch (drift->rate_verdict) {
        case RATE_APPLIES:
            return "";
        case RATE_SCATTERS:
            return formatted("The readings scatter %.2f s about the fit, more than twice their stated noise of %.2f s: "
                             "the factor is kept.\n",
                             drift->scatter, fit.noise_sigma);
        case RATE_FEW:
            return formatted("No change of rate is confirmed: it rests on %d readings, too few to tell it from one "
                             "misread correction, which the next tells; the factor is kept.\n",
                             fit.used);
        case RATE_BEYOND:
            return formatted("The fitted rate, %+.3f ppm, is beyond 200 ppm, more than any PC clock drifts: the factor "
                             "is kept.\n",
                             fit.rate * 1e6);
        default:
            break;
    }
    if (fit.status == FIT_DONE && fit.unconfirmed) {
        return "No change of rate is confirmed: the newest correction by hand may be a blunder or the start of one, "
               "which the next tells; the factor is kept.\n";
    }
    return "No change of rate is confirmed: the factor is kept.\n";
}

std::string apply_rate_command(const char* inf_file, bool named) {
    return std::string("skewadj-status") + (named ? " -f " + shell_word(inf_file) : "") + " --apply-rate";
}

std::string reading_text(double seconds, bool local) {
    std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    tm broken = {};
    if (local) {
        localtime_r(&whole, &broken);
    } else {
        gmtime_r(&whole, &broken);
    }
    return formatted("%04d-%02d-%02d %02d:%02d:%02d", broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday,
                     broken.tm_hour, broken.tm_min, broken.tm_sec);
}

std::vector<key_value> drift_lines_for_people(const status_facts* facts, const status_drift* drift) {
    std::vector<key_value> lines;
    const drift_fit& fit = drift->fit;
    if (drift->journal == HISTORY_NO_JOURNAL) {
        lines.emplace_back("drift fit", "no journal, " + drift->history.path + ": nothing to fit");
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
        lines.push_back(unread_line(drift));
        return lines;
    }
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
    std::string now = facts->clock_read ? "" : " at " + reading_text(drift->now_at, facts->rtc_local);
    lines.emplace_back("rtc error now",
                       formatted("%s%s; %d readings over %.1f days, scatter %.2f s",
                                 signed_seconds(drift->now_error, drift->now_sigma).c_str(), now.c_str(), fit.used,
                                 drift->span / SECONDS_PER_DAY, drift->scatter));
    if (fit.rate_change) {
        lines.emplace_back("rate change", formatted("from about %s: %s before, %s since",
                                                    reading_text(fit.change_at, facts->rtc_local).substr(0, 10).c_str(),
                                                    ppm_text(fit.earlier_rate, fit.earlier_rate_sigma).c_str(),
                                                    ppm_text(fit.rate, fit.rate_sigma).c_str()));
    }
    if (drift->rate_verdict == RATE_APPLIES) {
        bool named = std::strcmp(facts->inf_file, DEFAULT_INF_FILE) != 0;
        lines.emplace_back("new rate", formatted("confirmed: %s makes the rate since the change the factor and "
                                                 "begins a new calibration period",
                                                 apply_rate_command(facts->inf_file, named).c_str()));
    }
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

namespace {

std::string plot_title(const drift_fit* fit) {
    return formatted("The RTC's uncorrected error, ahead +: it %s %.3f s a day. o by hand, X blunder, ? unconfirmed, "
                     ". automatic, - fit%s\n",
                     fit->rate < 0.0 ? "loses" : "gains", std::fabs(fit->rate) * SECONDS_PER_DAY,
                     fit->rate_change ? ", | rate change" : "");
}

}  // namespace

std::string drift_plot(const status_facts* facts, const status_drift* drift, int columns, int rows) {
    const drift_fit& fit = drift->fit;
    if (fit.status != FIT_DONE || columns < 2 || rows < 2) return "";
    const std::vector<history_entry>& entries = drift->history.entries;
    double first = entries.front().at;
    double last = entries.back().at;
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    for (const history_entry& entry : entries) {
        low = std::min(low, entry.uncorrected);
        high = std::max(high, entry.uncorrected);
    }
    if (high - low < 1.0) high = low + 1.0;
    double span = std::max(last - first, 1.0);
    std::vector<std::string> grid(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' '));
    auto column_of = [&](double at) {
        return std::clamp(static_cast<int>(std::lround((at - first) / span * (columns - 1))), 0, columns - 1);
    };
    auto row_of = [&](double seconds) {
        return std::clamp(static_cast<int>(std::lround((high - seconds) / (high - low) * (rows - 1))), 0, rows - 1);
    };
    auto put = [&](double at, double seconds, char mark) {
        grid[static_cast<std::size_t>(row_of(seconds))][static_cast<std::size_t>(column_of(at))] = mark;
    };
    for (int column = 0; column < columns; ++column) {
        double at = first + span * column / (columns - 1);
        put(at, fit_value(&fit, days_of(&fit, at)), '-');
    }
    if (fit.rate_change) {
        for (auto& row : grid) row[static_cast<std::size_t>(column_of(fit.change_at))] = '|';
    }
    for (const history_entry& entry : entries) {
        if (entry.kind == ENTRY_AUTO || entry.kind == ENTRY_FOLD) put(entry.at, entry.uncorrected, '.');
    }
    for (const fit_point& point : fit.points) {
        char mark = point.verdict == POINT_BLUNDER ? 'X' : point.verdict == POINT_UNCONFIRMED ? '?' : 'o';
        put(point.entry->at, point.entry->uncorrected, mark);
    }
    std::string top = formatted("%+.0f s", high);
    std::string bottom = formatted("%+.0f s", low);
    std::size_t margin = std::max(top.size(), bottom.size());
    std::string text = plot_title(&fit);
    for (int row = 0; row < rows; ++row) {
        std::string label = row == 0 ? top : row == rows - 1 ? bottom : "";
        text += std::string(margin - label.size(), ' ') + label + " |" + grid[static_cast<std::size_t>(row)] + "\n";
    }
    std::string start = reading_text(first, facts->rtc_local).substr(0, 10);
    std::string end = reading_text(last, facts->rtc_local).substr(0, 10);
    std::size_t gap = static_cast<std::size_t>(std::max(1, columns - static_cast<int>(start.size() + end.size())));
    text += std::string(margin + 2, ' ') + start + std::string(gap, ' ') + end + "\n";
    return text;
}

namespace {

std::string or_null(bool known, const std::string& value) { return known ? value : "null"; }

std::string json_number(double value) { return formatted("%.10g", value); }

// The readings left out, as JSON objects: the blunders as an array, the
// unconfirmed one alone (null when there is none).
void left_out_json(const drift_fit* fit, std::string* blunders, std::string* unconfirmed) {
    *blunders = "[";
    *unconfirmed = "null";
    for (const fit_point& point : fit->points) {
        if (point.verdict == POINT_USED) continue;
        std::string item = formatted("{\"date\": \"%s\", \"step_seconds\": %ld, \"off_seconds\": %.3f, \"sigmas\": %.1f}",
                                     point.entry->when.c_str(), point.entry->step, point.residual, point.sigmas);
        if (point.verdict == POINT_UNCONFIRMED) {
            *unconfirmed = item;
        } else {
            *blunders += (blunders->size() > 1 ? ", " : "") + item;
        }
    }
    *blunders += "]";
}

}  // namespace

std::vector<key_value> drift_members_json(const status_facts* facts, const status_drift* drift) {
    const drift_fit& fit = drift->fit;
    bool read = drift->journal == HISTORY_READ;
    bool done = read && fit.status == FIT_DONE;
    bool changed = done && fit.rate_change;
    std::string blunders;
    std::string unconfirmed;
    left_out_json(&fit, &blunders, &unconfirmed);
    return {
        {"journal", json_quoted(drift->history.path)},
        {"drift_fit", json_quoted(fit_state_name(drift))},
        {"corrections_manual", or_null(read, formatted("%ld", drift->history.manual_count))},
        {"corrections_auto", or_null(read, formatted("%ld", drift->history.auto_count))},
        {"journal_lines_unread", or_null(read, formatted("%ld", drift->history.lines_skipped))},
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
        {"blunders", or_null(done, blunders)},
        {"unconfirmed", or_null(done, unconfirmed)},
        {"rtc_error_now_seconds", or_null(done, json_number(drift->now_error))},
        {"rtc_error_now_uncertainty_seconds", or_null(done, json_number(drift->now_sigma))},
        {"rtc_error_now_at", or_null(done, json_quoted(reading_text(drift->now_at, facts->rtc_local)))},
        {"drift_fit_span_seconds", or_null(done, json_number(drift->span))},
        {"drift_fit_scatter_seconds", or_null(done, json_number(drift->scatter))},
        {"rate_can_be_applied", or_null(read, drift->rate_verdict == RATE_APPLIES ? "true" : "false")},
    };
}

std::string drift_metrics(const status_drift* drift) {
    if (drift->journal != HISTORY_READ) return "";
    const drift_fit& fit = drift->fit;
    std::string text = formatted("# HELP skewadj_corrections_total Corrections recorded in the journal, by kind.\n"
                                 "# TYPE skewadj_corrections_total counter\n"
                                 "skewadj_corrections_total{kind=\"manual\"} %ld\n"
                                 "skewadj_corrections_total{kind=\"auto\"} %ld\n",
                                 drift->history.manual_count, drift->history.auto_count);
    auto gauge = [&text](const char* name, const char* help, const std::string& value) {
        text += formatted("# HELP %s %s\n# TYPE %s gauge\n%s %s\n", name, help, name, name, value.c_str());
    };
    gauge("skewadj_journal_lines_unread",
          "Lines of the journal that could not be read, damaged or cut short, and were left out of the history.",
          formatted("%ld", drift->history.lines_skipped));
    if (fit.status != FIT_DONE) return text;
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
    gauge("skewadj_drift_fit_rate_applicable",
          "1 when a change of rate is confirmed and skewadj-status --apply-rate would put it into the file.",
          drift->rate_verdict == RATE_APPLIES ? "1" : "0");
    return text;
}

namespace {

std::string reading_row(const history_entry* entry, const fit_point* point) {
    std::string residual = "-";
    std::string note;
    if (point != nullptr) {
        residual = formatted("%+.2f", point->residual);
        if (point->verdict != POINT_USED) note = formatted("%s, %.0f sigma", verdict_name(point->verdict), std::fabs(point->sigmas));
    }
    return formatted("%-19s  %-7s  %+6ld  %+10.2f  %10s  %9s  %s\n", entry->when.c_str(),
                     entry_name(entry->kind), entry->step, entry->uncorrected, residual.c_str(),
                     "", note.c_str());
}

// The clock's error just after the step: the fitted drift less every step made so far.
std::string step_row(const history_entry* entry, const drift_fit* fit) {
    std::string clock = fit != nullptr ? formatted("%+.2f", fit_value(fit, days_of(fit, entry->at)) - entry->uncorrected)
                                       : "-";
    return formatted("%-19s  %-7s  %+6ld  %10s  %10s  %9s\n", entry->when.c_str(),
                     entry->kind == ENTRY_AUTO ? "auto" : "folded", entry->step, "", "", clock.c_str());
}

}  // namespace

std::string drift_table(const status_facts* facts, const status_drift* drift) {
    std::string text;
    for (const key_value& line : drift_lines_for_people(facts, drift)) text += std::string(line.first) + ": " + line.second + "\n";
    if (drift->journal != HISTORY_READ) return text;
    const drift_fit& fit = drift->fit;
    const drift_fit* fitted = fit.status == FIT_DONE ? &fit : nullptr;
    text += formatted("%-19s  %-7s  %6s  %10s  %10s  %9s  %s\n", "date", "kind", "step s", "error s", "residual s",
                      "clock s", "note");
    std::size_t next_point = 0;
    bool change_told = fitted == nullptr || !fit.rate_change;
    for (const history_entry& entry : drift->history.entries) {
        if (!change_told && entry.at >= fit.change_at) {
            text += formatted("%-19s  %s\n", reading_text(fit.change_at, facts->rtc_local).c_str(), "rate change (fitted)");
            change_told = true;
        }
        if (reads_error(entry.kind)) {
            text += reading_row(&entry, fitted != nullptr ? &fit.points[next_point] : nullptr);
            ++next_point;
        } else {
            text += step_row(&entry, fitted);
        }
    }
    return without_trailing_blanks(text);
}
