/*
 * Prints the lines for people and below them, if the journal was read, a table with a row for each
 * entry of the history. Entries that read the clock's error become reading rows, matched in order
 * with the fit's points; the others become step rows, which show the error left after the step.
 * Rows are padded to fixed widths, and the blanks this leaves at line ends are cut in one pass
 * over the finished text.
 */
#include <cmath>

#include "report/drift_report.h"
#include "report/drift_words.h"
#include "report/report_text.h"
#include "model/setting_elsewhere.h"
#include "report/setting_words.h"

namespace {

std::string without_trailing_blanks(const std::string& text) {
    std::string result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t last = text.find_last_not_of(' ', end == start ? start : end - 1);
        // On a line of blanks alone the backward search runs on into the text before it, so a
        // position ahead of start means that nothing of the line is kept.
        result += text.substr(start, last == std::string::npos || last < start ? 0 : last + 1 - start) + "\n";
        start = end + 1;
    }
    return result;
}

// Without a fitted point the residual is "-". The notes are joined by "; " in a set order: the
// time off, the verdict if the point was not used, then the setting made elsewhere.
std::string reading_row(const history_entry* entry, const fit_point* point, const drift_fit* fit,
                        const std::string& off_note) {
    std::string residual = "-";
    std::string note = off_note;
    if (point != nullptr) {
        residual = formatted("%+.2f", point->residual);
        if (point->verdict != POINT_USED) {
            note += (note.empty() ? "" : "; ") +
                    formatted("%s, %.0f sigma", verdict_name(point->verdict), std::fabs(point->sigmas));
        }
        // Compares addresses, not values, so point must be the element of fit->points itself and
        // not a copy.
        if (point == setting_found_by(fit)) note += (note.empty() ? "" : "; ") + set_wrong_label(fit);
    }
    return formatted("%-19s  %-7s  %+6ld  %+10.2f  %10s  %9s  %s\n", entry->when.c_str(),
                     entry_name(entry->kind), entry->step, entry->uncorrected, residual.c_str(),
                     "", note.c_str());
}

// The clock's error just after the step: the fitted drift less every step made so far.
std::string step_row(const history_entry* entry, const drift_fit* fit) {
    // A fitted drift of 12.40 s at an entry whose uncorrected value is 12.00 s leaves the clock
    // +0.40 s off. Without a fit the column shows "-".
    std::string clock = fit != nullptr ? formatted("%+.2f", fit_value(fit, days_of(fit, entry->at)) - entry->uncorrected)
                                       : "-";
    return formatted("%-19s  %-7s  %+6ld  %10s  %10s  %9s\n", entry->when.c_str(),
                     entry->kind == ENTRY_AUTO ? "auto" : "folded", entry->step, "", "", clock.c_str());
}

// The time off since the reading before, where the journal tells it.
std::string off_note(const drift_fit* fit, std::size_t index) {
    // The first reading has none before it, and the bound on the index also covers a history whose
    // fit holds no points.
    if (!fit->has_time_off || index == 0 || index >= fit->points.size()) return "";
    const fit_point& point = fit->points[index];
    const fit_point& before = fit->points[index - 1];
    // Both fields are running totals in days, so differences give the interval: off_days from 1.0
    // to 2.5 and days from 3 to 5 read "off 36 h of 48".
    double off = (point.off_days - before.off_days) * 24.0;
    double whole = (point.days - before.days) * 24.0;
    return formatted("off %.0f h of %.0f", off, whole);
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
    // Starts true when there is no change to tell. Otherwise the line goes in once, before the
    // first entry at or after the change.
    bool change_told = fitted == nullptr || !fit.rate_change;
    for (const history_entry& entry : drift->history.entries) {
        if (!change_told && entry.at >= fit.change_at) {
            text += formatted("%-19s  %s\n", reading_text(fit.change_at, facts->rtc_local).c_str(), "rate change (fitted)");
            change_told = true;
        }
        // Relies on fit.points holding one point for each entry that reads_error accepts, in the
        // same order. If the two disagreed, residuals would move to the wrong rows or the index
        // would pass the end.
        if (reads_error(entry.kind)) {
            text += reading_row(&entry, fitted != nullptr ? &fit.points[next_point] : nullptr, &fit,
                                off_note(&fit, next_point));
            ++next_point;
        } else {
            text += step_row(&entry, fitted);
        }
    }
    return without_trailing_blanks(text);
}
