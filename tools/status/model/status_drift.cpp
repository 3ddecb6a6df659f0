#include "model/status_drift.h"

#include <algorithm>
#include <cmath>

#include "machine/machine_ops.h"
#include "model/error_now.h"
#include "model/setting_elsewhere.h"

namespace {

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

// A factor adopted has the basis of the fit it came from, not the new
// period's few days: the lines before the rate's, fitted again.
void fit_adopted(const status_facts* facts, status_drift* drift) {
    const drift_history& history = drift->history;
    if (history.entries.empty() || history.entries.front().kind != ENTRY_RATE) return;
    if (history.start_factor != facts->record.adj_factor) return;
    read_drift_history(history.path, facts->rtc_local, &drift->adopted_history, history.start_line);
    drift->adopted_history.setting_loss = history.setting_loss;
    fit_drift(&drift->adopted_history, &drift->adopted_fit);
    drift->adopted = drift->adopted_fit.status == FIT_DONE;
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
    drift->rate_verdict = verdict_on_rate(&fit, drift->scatter, facts->record.adj_factor);
    if (drift->rate_verdict != RATE_APPLIES && restores_displaced_rate(&fit, drift->scatter, drift->agrees)) {
        drift->rate_verdict = RATE_APPLIES;
        drift->restores_rate = true;
    }
    fit_adopted(facts, drift);
}
