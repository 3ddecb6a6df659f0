#include "model/status_drift.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

#include "machine/machine_ops.h"
#include "model/error_now.h"
#include "model/setting_elsewhere.h"
#include "model/two_rates.h"

namespace {

// The readings' spread about the fit, in seconds, over the freedom the
// fit leaves them.
double scatter_of(const drift_fit* fit) {
    double squares = 0.0;
    for (const fit_point& point : fit->points) {
        if (point.verdict == POINT_USED) squares += point.residual * point.residual;
    }
    int freedom = fit->used - free_parameters(&fit->model);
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
    drift->adopted_history.one_rate = facts->one_rate;
    fit_drift(&drift->adopted_history, &drift->adopted_fit);
    drift->adopted = drift->adopted_fit.status == FIT_DONE;
}

// The history's time off carried on to the RTC's reading now, from the
// boot the machine runs in: the error now counts the time since the last
// line at its own rate.
void carry_time_off_to_now(const status_facts* facts, status_drift* drift) {
    if (!facts->clock_read || !facts->boot_known) return;
    journal_line present = {};
    present.kind = JOURNAL_CHECK;
    present.reading = facts->now;
    present.has_boot = true;
    std::memcpy(present.boot_id, facts->boot_id, sizeof present.boot_id);
    present.uptime_ms = facts->uptime_ms;
    present.has_asleep = true;
    present.asleep_ms = facts->asleep_ms;
    time_off off = history_power_to(&drift->history.power, &present);
    extend_off_profile(&drift->fit, drift->now_at, &off);
}

// Something stands at the path, whether or not it can be read.
bool path_taken(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

}  // namespace

void gather_status_drift(const status_facts* facts, status_drift* drift) {
    *drift = {};
    drift->journal = read_drift_history(journal_path(facts->inf_file), facts->rtc_local, &drift->history);
    if (drift->journal == HISTORY_NO_JOURNAL && path_taken(drift->history.path)) drift->journal = HISTORY_UNREADABLE;
    drift->history.setting_loss = machine_setting_loss(machine_setting());
    drift->history.one_rate = facts->one_rate;
    fit_drift(&drift->history, &drift->fit);
    const drift_fit& fit = drift->fit;
    if (fit.status == FIT_DONE) {
        status_figures figures = {};
        derive_status_figures(facts, &figures);
        drift->agrees = fit_agrees_with_factor(&fit, facts->record.adj_factor, figures.calibration_seconds);
        const history_entry& last = drift->history.entries.back();
        drift->now_at = facts->clock_read ? epoch_seconds(&facts->now, facts->rtc_local) : last.at;
        carry_time_off_to_now(facts, drift);
        estimate_error_now(&fit, &last, drift->now_at, &drift->now_error, &drift->now_sigma);
        drift->scatter = scatter_of(&fit);
        drift->span = fit.points.back().entry->at - fit.points.front().entry->at;
        bool confirmed = two_rates_confirmed(&fit, drift->scatter, drift->history.two_rates_held);
        drift->two_rates_adopted_already =
            confirmed && two_rates_held_already(&fit, &drift->history, facts->record.adj_factor);
        drift->two_rates_confirmed = confirmed && !drift->two_rates_adopted_already;
        plan_next_check(&drift->history, &fit, drift->now_at, &drift->next);
    }
    drift->rate_verdict = verdict_on_rate(&fit, drift->scatter, facts->record.adj_factor);
    if (drift->rate_verdict != RATE_APPLIES && restores_displaced_rate(&fit, drift->scatter, drift->agrees)) {
        drift->rate_verdict = RATE_APPLIES;
        drift->restores_rate = true;
    }
    fit_adopted(facts, drift);
}

namespace {

// The RTC's time of seconds since 1970, on its timescale.
time_record record_of(double seconds, bool local) {
    tm broken = calendar_of(seconds, local);
    time_record record = {};
    record.tm_sec = static_cast<std::int16_t>(broken.tm_sec);
    record.tm_min = static_cast<std::int16_t>(broken.tm_min);
    record.tm_hour = static_cast<std::int16_t>(broken.tm_hour);
    record.tm_mday = static_cast<std::int16_t>(broken.tm_mday);
    record.tm_mon = static_cast<std::int16_t>(broken.tm_mon);
    record.tm_year = static_cast<std::int16_t>(broken.tm_year);
    record.tm_wday = static_cast<std::int16_t>(broken.tm_wday);
    record.tm_yday = static_cast<std::int16_t>(broken.tm_yday);
    return record;
}

}  // namespace

// The journal's DIFFERENCE and SHARE are the correction's: the rates'
// opposites, so the difference of the correction rates is the clock's
// difference offered, negated.
void tell_two_rates(const status_drift* drift, status_facts* facts) {
    facts->two_rates_confirmed = drift->two_rates_confirmed;
    facts->rate_difference = drift->fit.has_time_off ? -drift->fit.offered_difference : 0.0;
    facts->share_off = drift->fit.has_time_off ? drift->fit.share_off : 0.0;
    facts->has_next_check = drift->next.reason != NEXT_NONE;
    if (facts->has_next_check) facts->next_check = record_of(drift->next.at, facts->rtc_local);
}
