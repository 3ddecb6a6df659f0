// The report for people: aligned "key: value" lines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cli/ntp_warning.h"
#include "report/report_text.h"
#include "report/drift_report.h"
#include "report/rtc_chip_report.h"

namespace {

/* below these lengths of calibration a factor is weak or only fair */
constexpr double WEAK_DAYS = 7.0;
// Both bounds are compared with "less than", so a period of exactly 7.0 days is already fair and
// one of exactly 30.0 days is good.
constexpr double FAIR_DAYS = 30.0;
/* the terminal plot of the history: fits a terminal of 80 columns */
constexpr int PLOT_COLUMNS = 64;
constexpr int PLOT_ROWS = 10;

struct line {
    // The key is kept as a pointer and not copied, so its characters must last until the rows are
    // joined into text; string literals do.
    const char* key;
    std::string value;
};

std::string drift_text(const status_figures* figures) {
    double per_day = figures->factor_seconds_per_day;
    if (per_day == 0.0) return "none learned";
    // A negative factor moves the clock back: the RTC runs fast, and its
    // own rate is the factor's opposite.
    return formatted("the RTC %s %.3f s a day (%+.3f ppm)", per_day < 0.0 ? "gains" : "loses", std::fabs(per_day),
                     -figures->factor_ppm);
}

// Says how well the factor is founded. The first case that holds gives the text: a factor of zero,
// a rate adopted from a fit, a period with no uncertainty yet, and last a grade by the length of
// the period.
std::string basis_text(const status_facts* facts, const status_figures* figures) {
    if (facts->record.adj_factor == 0.0) return "nothing learned yet: correct the clock by hand in some weeks";
    if (facts->drift != nullptr && facts->drift->adopted) {
        const drift_fit& fit = facts->drift->adopted_fit;
        // The history's first entry supplies the date. This branch takes the first and last
        // elements without a test, so an adopted rate must come with at least one history entry
        // and one fitted point.
        const history_entry& start = facts->drift->history.entries.front();
        return formatted("the rate fitted when it was put into the file on %s: +/-%.3f ppm (+/-%.3f s a day), "
                         "over %d readings and %.1f days",
                         start.when.substr(0, 10).c_str(), fit.rate_sigma * 1e6, fit.rate_sigma * SECONDS_PER_DAY,
                         fit.used, (fit.points.back().entry->at - fit.points.front().entry->at) / SECONDS_PER_DAY);
    }
    double days = figures->calibration_seconds / SECONDS_PER_DAY;
    // Caught before the grading, since the text below would otherwise print +/-0.000 ppm, as
    // though the factor were known exactly.
    if (figures->factor_uncertainty == 0.0) return "no time yet: the period has only just begun";
    const char* grade = days < WEAK_DAYS ? "weak" : days < FAIR_DAYS ? "fair" : "good";
    std::string text = formatted("%s, %.1f days: +/-%.3f ppm (+/-%.3f s a day) for a correction by hand right to %.1f s",
                                 grade, days, figures->factor_uncertainty * 1e6,
                                 figures->factor_uncertainty * SECONDS_PER_DAY, HAND_CORRECTION_ERROR);
    if (days < FAIR_DAYS) text += "; another in some weeks makes it surer";
    return text;
}

}  // namespace

// Gathers the rows before writing any, because the width of the key column is known only once the
// last key is in. A row whose facts were not obtained is left out rather than shown empty, so the
// number of rows varies.
std::string report_for_people(const status_facts* facts) {
    const inf_record& record = facts->record;
    status_figures figures = {};
    derive_status_figures(facts, &figures);

    std::vector<line> lines;
    lines.push_back({"file", facts->inf_file});
    lines.push_back({"timescale", facts->rtc_local ? "local time" : "UTC"});
    lines.push_back({"adjustment factor", formatted("%s (a correction of %+.3f ppm, %+.3f s a day)",
                                                    file_number(record.adj_factor, FACTOR_DIGITS).c_str(),
                                                    figures.factor_ppm, figures.factor_seconds_per_day)});
    lines.push_back({"drift", drift_text(&figures)});
    if (factor_beyond_drift(record.adj_factor)) {
        lines.push_back({"warning", "the factor is beyond 200 ppm, more than any PC clock drifts, and skewadj uses it "
                                    "as it stands: unless it was made so on purpose, delete the file and run skewadj -i"});
    }
    lines.push_back({"calibration start", time_text(&record.base_time)});
    lines.push_back({"calibration length",
                     formatted("%.3f days, to %s", figures.calibration_seconds / SECONDS_PER_DAY,
                               facts->clock_read ? "the RTC now" : "the last adjustment")});
    lines.push_back({"total correction", file_number(record.adj_total, TOTAL_DIGITS) + " s"});
    /* a fit over the journal's corrections says more than the period's length */
    bool fitted = facts->drift != nullptr && facts->drift->fit.status == FIT_DONE;
    // The drift lines below depend on the drift being there, not on a finished fit, so without a
    // fit both they and this basis can appear.
    if (!fitted) lines.push_back({"factor basis", basis_text(facts, &figures)});
    if (facts->drift != nullptr) {
        for (const key_value& each : drift_lines_for_people(facts, facts->drift)) lines.push_back({each.first, each.second});
    }
    std::string last = time_text(&record.last_adjust);
    if (facts->clock_read) last += formatted(", %.3f days ago", figures.since_adjustment / SECONDS_PER_DAY);
    lines.push_back({"last adjustment", last});
    lines.push_back({"residue", file_number(record.adj_residue, FACTOR_DIGITS) + " s"});
    if (facts->clock_read) {
        lines.push_back({"rtc now", time_text(&facts->now)});
        lines.push_back({"correction due", formatted("%+d s, leaving a residue of %s s", facts->due_seconds,
                                                     file_number(facts->residue_after, FACTOR_DIGITS).c_str())});
    }
    if (facts->offset_known) {
        lines.push_back({"rtc offset", formatted("%+.3f s (the RTC %s the system clock)", facts->rtc_minus_system,
                                                 facts->rtc_minus_system < 0.0 ? "behind" : "ahead of")});
    }
    if (facts->slew_known && facts->slew_left != 0.0) {
        lines.push_back({"slew", formatted("%+.3f s of the system clock still to slew", facts->slew_left)});
    }
    if (facts->sync_known) {
        lines.push_back({"ntp", facts->synchronised ? "synchronised" : "not synchronised"});
        // The array size counts the closing null, so this is 10 - 1 = 9 characters. NTP_WARNING
        // has to begin with exactly this prefix: it is skipped because the row's key already says
        // "warning".
        constexpr std::size_t LEAD = sizeof "Warning: " - 1;
        if (facts->synchronised) lines.push_back({"warning", NTP_WARNING + LEAD});
    }

    lines.push_back({"rtc chip", rtc_chip_for_people(facts)});

    std::size_t widest = 0;
    for (const line& each : lines) widest = std::max(widest, std::strlen(each.key));
    std::string text;
    for (const line& each : lines) {
        text += each.key;
        text += ':';
        // Pads after the colon so that the values line up one space beyond the longest key. With a
        // widest key of 18 characters, "file" gets 18 - 4 + 1 = 15 spaces and its value starts
        // after 20 characters, as the others do.
        text.append(widest - std::strlen(each.key) + 1, ' ');
        text += each.value;
        text += '\n';
    }
    // The plot is added after the table is laid out, so its width has no part in the key column. A
    // true fitted also means that the drift pointer is not null.
    if (fitted) {
        text += '\n';
        text += drift_plot(facts, facts->drift, PLOT_COLUMNS, PLOT_ROWS);
    }
    return text;
}
