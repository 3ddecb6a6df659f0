#include "model/expected_error.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/drift_fit.h"
#include "model/status_facts.h"
#include "timecal/elapsed_seconds.h"

namespace {

double squared(double value) { return value * value; }

// Every step made since the install, by hand and automatic: the history's
// last entry tells their sum, as its uncorrected error is the clock's error
// less them, and that error is taken as nought just after it.
double steps_made(const drift_history* history) {
    return history->entries.empty() ? 0.0 : -history->entries.back().uncorrected;
}

// The fitted uncorrected error at the moment, plus the steps: what the clock
// shows of it. The fit's uncertainty grows from its last reading used by the
// rate's wander; a newest reading the fit left out may begin a change of
// rate, and its distance from the fit is added.
bool from_fit(const drift_history* history, double at, expected_error* expected) {
    drift_fit fit = {};
    fit_drift(history, &fit);
    if (fit.status != FIT_DONE) return false;
    double last_used = fit.origin;
    double left_out = 0.0;
    for (const fit_point& point : fit.points) {
        if (point.verdict == POINT_USED) last_used = point.entry->at;
        if (point.verdict == POINT_UNCONFIRMED) left_out = point.residual;
    }
    double days = (at - fit.origin) / SECONDS_PER_DAY;
    expected->source = EXPECTED_FIT;
    expected->seconds = fit_value(&fit, days) + steps_made(history);
    expected->sigma = std::sqrt(squared(fit_sigma(&fit, days)) + squared(RATE_WANDER * std::max(0.0, at - last_used)) +
                                squared(left_out) + squared(PRESS_SIGMA));
    return true;
}

// Two readings, the install (or a setting) and one correction by hand (or
// two corrections where the journal began later), make a line with nothing
// to check it by:
// each reading's noise carries over to the moment by its distance from them.
bool from_line(const drift_history* history, double at, expected_error* expected) {
    std::vector<const history_entry*> readings;
    for (const history_entry& entry : history->entries) {
        if (reads_error(entry.kind)) readings.push_back(&entry);
    }
    if (readings.size() != 2) return false;
    const history_entry* first = readings[0];
    const history_entry* last = readings[1];
    double span = last->at - first->at;
    if (!(span > 0.0)) return false;
    double along = (at - first->at) / span;
    double noise = squared(READING_SIGMA) + squared(ROUNDING_SIGMA);
    expected->source = EXPECTED_LINE;
    expected->seconds = first->uncorrected + (last->uncorrected - first->uncorrected) * along + steps_made(history);
    expected->sigma = std::sqrt(noise * (squared(1.0 - along) + squared(along)) +
                                squared(RATE_WANDER * std::max(0.0, at - last->at)) + squared(PRESS_SIGMA));
    return true;
}

// The file's own account: the factor's correction since the period began,
// less the seconds applied since, is what the clock is behind. It holds
// after a correction by hand too, which leaves the last adjustment where it
// was and so the next run's due correction counting the time before it once
// more.
bool from_factor(const inf_record* record, const time_record* now, double before, expected_error* expected) {
    if (record->adj_factor == 0.0) return false;
    double period = elapsed_seconds(&record->base_time, now) - before;
    expected->source = EXPECTED_FACTOR;
    expected->seconds = record->adj_total - record->adj_factor * period;
    expected->sigma = std::sqrt(squared(READING_SIGMA) + squared(ROUNDING_SIGMA) +
                                squared(FACTOR_RATE_SIGMA * std::max(0.0, period)) + squared(PRESS_SIGMA));
    return true;
}

}  // namespace

void expect_error(const inf_record* record, const drift_history* history, int journal, const time_record* now,
                  double before, bool local, expected_error* expected) {
    *expected = {};
    expected->source = EXPECTED_NOTHING;
    if (record == nullptr) return;
    double at = epoch_seconds(now, local) - before;
    bool known = (journal == HISTORY_READ && (from_fit(history, at, expected) || from_line(history, at, expected))) ||
                 from_factor(record, now, before, expected);
    if (!known || !std::isfinite(expected->seconds) || !std::isfinite(expected->sigma)) {
        *expected = {};
        expected->source = EXPECTED_NOTHING;
        return;
    }
    expected->window = PLAUSIBLE_SIGMAS * expected->sigma;
}
