#include "model/drift_fit.h"

#include <cmath>
#include <cstddef>

#include "model/change_dates.h"
#include "model/fit_least_squares.h"
#include "model/model_choice.h"
#include "model/setting_elsewhere.h"

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;
/* the newest readings fitted: a journal folded at its bound holds far fewer,
   and a longer one written by other hands must not stall the search */
constexpr std::size_t MOST_READINGS = 200;

void collect_readings(const drift_history* history, drift_fit* fit) {
    bool counted = history->settings_before.size() == history->entries.size();
    for (std::size_t index = 0; index < history->entries.size(); ++index) {
        const history_entry& entry = history->entries[index];
        if (!reads_error(entry.kind)) continue;
        /* each setting before the reading set the RTC back by what it lost: not drift */
        double lost = counted ? history->setting_loss * static_cast<double>(history->settings_before[index]) : 0.0;
        fit->points.push_back({&entry, 0.0, POINT_USED, 0.0, 0.0, entry.uncorrected + lost});
    }
    if (fit->points.size() > MOST_READINGS) {
        fit->points.erase(fit->points.begin(), fit->points.end() - static_cast<std::ptrdiff_t>(MOST_READINGS));
    }
    if (!fit->points.empty()) fit->origin = fit->points.front().entry->at;
    for (fit_point& point : fit->points) {
        point.days = (point.entry->at - fit->origin) / SECONDS_PER_DAY;
        fit->by_hand += read_by_hand(point.entry->kind) ? 1 : 0;
    }
}

// Scales the uncertainties by the Birge ratio whenever the readings scatter
// more than their assumed noise: a person may read worse than 0.3 s, and a
// few readings tell it only roughly, so the larger of the two is taken.
void scale_to_scatter(drift_fit* fit) {
    int freedom = fit->used - fit->model.count;
    if (freedom < 1 || fit->model.chi_square <= freedom) return;
    fit->birge_ratio = std::sqrt(fit->model.chi_square / freedom);
    for (auto& row : fit->model.covariance) {
        for (double& cell : row) cell *= fit->birge_ratio * fit->birge_ratio;
    }
}

void judge_readings(drift_fit* fit, const std::vector<std::size_t>& out) {
    double scaled_noise = fit->noise_sigma * fit->birge_ratio;
    std::size_t count = fit->points.size();
    for (std::size_t index = 0; index < count; ++index) {
        fit_point& point = fit->points[index];
        double variance = 0.0;
        point.residual = point.error - model_value(&fit->model, point.days, &variance);
        point.sigmas = point.residual / scaled_noise;
        if (!is_left_out(out, index)) continue;
        point.verdict = index + 1 == count ? POINT_UNCONFIRMED : POINT_BLUNDER;
        point.sigmas = point.residual / std::sqrt(scaled_noise * scaled_noise + variance);
        fit->blunders += point.verdict == POINT_BLUNDER ? 1 : 0;
        fit->unconfirmed = fit->unconfirmed || point.verdict == POINT_UNCONFIRMED;
    }
}

}  // namespace

void fit_drift(const drift_history* history, drift_fit* fit) {
    *fit = {};
    fit->noise_sigma = std::sqrt(READING_SIGMA * READING_SIGMA + ROUNDING_SIGMA * ROUNDING_SIGMA);
    fit->birge_ratio = 1.0;
    collect_readings(history, fit);
    fit->status = fit->by_hand < 2 || fit->points.size() < FIT_LEAST_READINGS ? FIT_TOO_FEW : FIT_DONE;
    if (fit->status != FIT_DONE) return;

    std::vector<std::size_t> out = choose_with_setting(fit);
    fit->used = static_cast<int>(fit->points.size() - out.size());
    scale_to_scatter(fit);
    judge_readings(fit, out);
    judge_setting_elsewhere(fit);

    double variance = 0.0;
    fit->rate = model_slope(&fit->model, fit->points.back().days, &variance) / SECONDS_PER_DAY;
    fit->rate_sigma = std::sqrt(variance) / SECONDS_PER_DAY;
    fit->rate_change = fit->model.kind != MODEL_LINE;
    if (fit->rate_change) {
        fit->change_at = fit->origin + fit->model.knot * SECONDS_PER_DAY;
        fit->earlier_rate = model_slope(&fit->model, fit->points.front().days, &variance) / SECONDS_PER_DAY;
        fit->earlier_rate_sigma = std::sqrt(variance) / SECONDS_PER_DAY;
    }
    average_over_change_dates(fit);
    if (fit->unconfirmed) widen_for_unconfirmed(fit);
}

double fit_value(const drift_fit* fit, double days) {
    double variance = 0.0;
    return model_value(&fit->model, days, &variance);
}

double fit_sigma(const drift_fit* fit, double days) {
    double variance = 0.0;
    model_value(&fit->model, days, &variance);
    return std::sqrt(variance);
}

bool fit_agrees_with_factor(const drift_fit* fit, double factor, double calibration_seconds) {
    double factor_sigma = calibration_seconds > 0.0 ? fit->noise_sigma / calibration_seconds : 0.0;
    double combined = std::sqrt(fit->rate_sigma * fit->rate_sigma + factor_sigma * factor_sigma);
    /* the factor corrects the drift: its sign is the rate's opposite */
    return std::fabs(factor + fit->rate) <= 3.0 * combined;
}
