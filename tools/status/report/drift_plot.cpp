/*
 * Draws the history as a chart of characters, with time across and the uncorrected error upwards.
 * Times and errors are scaled to cells of a grid, and the layers are put on it from the least to
 * the most important, each overwriting what lies beneath: the fit, the change of rate, the
 * automatic steps, the readings. The grid is then written out row by row with labels at the left
 * and the first and last dates below.
 */
#include <algorithm>
#include <cmath>

#include "report/drift_report.h"
#include "report/drift_words.h"
#include "report/report_text.h"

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
    // Two columns are the least that work, as columns - 1 is a divisor below. The entries must not
    // be empty either, which a finished fit is taken to ensure.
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
    // A flat history would make row_of divide by zero. Errors all at 3.2 s get a range of 3.2 to
    // 4.2 and lie on the bottom row.
    if (high - low < 1.0) high = low + 1.0;
    // Keeps column_of from dividing by zero when all entries share one time.
    double span = std::max(last - first, 1.0);
    std::vector<std::string> grid(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' '));
    auto column_of = [&](double at) {
        return std::clamp(static_cast<int>(std::lround((at - first) / span * (columns - 1))), 0, columns - 1);
    };
    // Row 0 is the top, so the scale runs down from high: with 11 rows from 10 to 0 s, an error of
    // 7 s falls on row 3. The clamp matters for the fitted line, which may leave the range of the
    // entries and then follows the edge.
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
    // Put last, so that neither the line nor an automatic step hides a reading. Where two readings
    // share a cell, the later one shows.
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
    // Sets the last date flush with the right edge: 60 columns less two dates of 10 leave a gap of
    // 40. Under 21 columns the gap stays at one and the line runs past the plot.
    std::size_t gap = static_cast<std::size_t>(std::max(1, columns - static_cast<int>(start.size() + end.size())));
    text += std::string(margin + 2, ' ') + start + std::string(gap, ' ') + end + "\n";
    return text;
}
