#include "model/drift_fit.h"

#include <cmath>
#include <algorithm>
#include <cstddef>

#include "model/change_dates.h"
#include "model/fit_least_squares.h"
#include "model/model_choice.h"
#include "model/setting_elsewhere.h"
#include "model/two_rates.h"

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;
/* the newest readings fitted: a journal folded at its bound holds far fewer,
   and a longer one written by other hands must not stall the search */
constexpr std::size_t MOST_READINGS = 200;

// Whether the history tells the time off beside each entry, and any was.
bool tells_time_off(const drift_history* history) {
    if (history->one_rate || history->off_before.size() != history->entries.size()) return false;
    for (const time_off& each : history->off_before) {
        if (each.seconds > 0.0) return true;
    }
    return false;
}

void collect_readings(const drift_history* history, drift_fit* fit) {
    bool counted = history->settings_before.size() == history->entries.size();
    fit->has_time_off = tells_time_off(history);
    for (std::size_t index = 0; index < history->entries.size(); ++index) {
        const history_entry& entry = history->entries[index];
        time_off off = fit->has_time_off ? history->off_before[index] : time_off{0.0, 0.0};
        /* the profile in seconds until the origin is known */
        fit->off_profile.push_back({entry.at, off.seconds, off.variance});
        if (!reads_error(entry.kind)) continue;
        /* each setting before the reading set the RTC back by what it lost: not drift */
        double lost = counted ? history->setting_loss * static_cast<double>(history->settings_before[index]) : 0.0;
        fit->points.push_back({&entry, 0.0, POINT_USED, 0.0, 0.0, entry.uncorrected + lost, off.seconds, off.variance});
    }
    if (fit->points.size() > MOST_READINGS) {
        fit->points.erase(fit->points.begin(), fit->points.end() - static_cast<std::ptrdiff_t>(MOST_READINGS));
    }
    if (fit->points.empty()) return;
    fit->origin = fit->points.front().entry->at;
    /* the time off counted from the first reading fitted, its spread as well */
    double off_then = fit->points.front().off_days;
    double spread_then = fit->points.front().off_variance;
    fit->off_at_origin = off_then;
    fit->spread_at_origin = spread_then;
    auto from_origin = [&](double* days, double* off, double* variance) {
        *days = (*days - fit->origin) / SECONDS_PER_DAY;
        *off = (*off - off_then) / SECONDS_PER_DAY;
        *variance = std::max(0.0, *variance - spread_then) / (SECONDS_PER_DAY * SECONDS_PER_DAY);
    };
    for (off_knot& knot : fit->off_profile) from_origin(&knot.days, &knot.off_days, &knot.off_variance);
    for (fit_point& point : fit->points) {
        point.days = point.entry->at;
        from_origin(&point.days, &point.off_days, &point.off_variance);
        fit->by_hand += read_by_hand(point.entry->kind) ? 1 : 0;
    }
}

// The noise of a reading as the readings tell it, with the stated noise
// taken as worth NOISE_PRIOR_READINGS readings more: a person may read
// better than 0.3 s or much worse, and a few readings tell it only
// roughly, so neither alone is trusted. It is never below the best reading
// by eye with the whole-second rounding, which every correction has. The
// uncertainties are then widened to the 1-sigma point of Student's t over
// the freedom both give, so that a noise told by few readings still holds
// two in three.
void scale_to_scatter(drift_fit* fit) {
    int freedom = fit->used - free_parameters(&fit->model);
    if (freedom < 1) return;
    double told = NOISE_PRIOR_READINGS + freedom;
    double ratio = (NOISE_PRIOR_READINGS + fit->model.chi_square) / told;
    double least = std::hypot(BEST_READING_SIGMA, ROUNDING_SIGMA) / fit->noise_sigma;
    fit->birge_ratio = std::sqrt(std::max(ratio, least * least));
    /* within 0.5 % of Student's t at 0.8413 from two degrees of freedom on */
    double widening = 1.0 + 0.5 / told + 0.3 / (told * told);
    fit->uncertainty_scale = fit->birge_ratio * widening;
    double scale = fit->uncertainty_scale * fit->uncertainty_scale;
    for (auto& row : fit->model.covariance) {
        for (double& cell : row) cell *= scale;
    }
}

void judge_readings(drift_fit* fit, const std::vector<std::size_t>& out) {
    double scaled_noise = fit->noise_sigma * fit->birge_ratio;
    std::size_t count = fit->points.size();
    for (std::size_t index = 0; index < count; ++index) {
        fit_point& point = fit->points[index];
        double variance = 0.0;
        point.residual = point.error - model_value(&fit->model, point.days, point.off_days, &variance);
        point.sigmas = point.residual / scaled_noise;
        if (!is_left_out(out, index)) continue;
        point.verdict = index + 1 == count ? POINT_UNCONFIRMED : POINT_BLUNDER;
        point.sigmas = point.residual / std::sqrt(scaled_noise * scaled_noise + variance);
        fit->blunders += point.verdict == POINT_BLUNDER ? 1 : 0;
        fit->unconfirmed = fit->unconfirmed || point.verdict == POINT_UNCONFIRMED;
    }
}

// The share of the time off from the first reading to the last, and the
// rates while running and while off, from the chosen model; the rate the
// fit reports stays the average for that share.
void judge_two_rates(drift_fit* fit) {
    const fit_point& last = fit->points.back();
    if (!fit->model.two_rates || last.days <= 0.0) return;
    fit->share_off = std::min(1.0, std::max(0.0, last.off_days / last.days));
    double variance = 0.0;
    double difference = model_difference(&fit->model, &variance) / SECONDS_PER_DAY;
    fit->difference = difference;
    fit->difference_sigma = std::sqrt(variance) / SECONDS_PER_DAY;
}

// The rates while running and off from the average for the usual share and
// the difference, with the variance their covariance leaves each.
void split_rates(drift_fit* fit) {
    if (!fit->model.two_rates) {
        fit->rate_running = fit->rate_off = fit->rate;
        fit->rate_running_sigma = fit->rate_off_sigma = fit->rate_sigma;
        return;
    }
    double share = fit->share_off;
    double covariance = rate_difference_covariance(&fit->model, fit->points.back().days, share) /
                        (SECONDS_PER_DAY * SECONDS_PER_DAY);
    double average = fit->rate_sigma * fit->rate_sigma;
    double apart = fit->difference_sigma * fit->difference_sigma;
    fit->rate_running = fit->rate - share * fit->difference;
    fit->rate_off = fit->rate + (1.0 - share) * fit->difference;
    fit->rate_running_sigma = std::sqrt(std::max(0.0, average + share * share * apart - 2.0 * share * covariance));
    double off_share = 1.0 - share;
    fit->rate_off_sigma =
        std::sqrt(std::max(0.0, average + off_share * off_share * apart + 2.0 * off_share * covariance));
}

}  // namespace

void fit_drift(const drift_history* history, drift_fit* fit) {
    *fit = {};
    fit->noise_sigma = std::sqrt(READING_SIGMA * READING_SIGMA + ROUNDING_SIGMA * ROUNDING_SIGMA);
    fit->birge_ratio = 1.0;
    fit->uncertainty_scale = 1.0;
    collect_readings(history, fit);
    fit->status = fit->by_hand < 2 || fit->points.size() < FIT_LEAST_READINGS ? FIT_TOO_FEW : FIT_DONE;
    if (fit->status != FIT_DONE) return;

    std::vector<std::size_t> out = choose_with_setting(fit);
    fit->used = static_cast<int>(fit->points.size() - out.size());
    scale_to_scatter(fit);
    judge_readings(fit, out);
    judge_setting_elsewhere(fit);
    judge_two_rates(fit);

    double variance = 0.0;
    double share = fit->share_off;
    fit->rate = model_rate(&fit->model, fit->points.back().days, share, &variance) / SECONDS_PER_DAY;
    fit->rate_sigma = std::sqrt(variance) / SECONDS_PER_DAY;
    fit->rate_change = fit->model.kind != MODEL_LINE;
    if (fit->rate_change) {
        fit->change_at = fit->origin + fit->model.knot * SECONDS_PER_DAY;
        fit->earlier_rate = model_rate(&fit->model, fit->points.front().days, share, &variance) / SECONDS_PER_DAY;
        fit->earlier_rate_sigma = std::sqrt(variance) / SECONDS_PER_DAY;
    }
    average_over_change_dates(fit);
    if (fit->unconfirmed) widen_for_unconfirmed(fit);
    split_rates(fit);
    if (fit->model.two_rates) weigh_two_rates(fit, out);
}

off_knot off_at(const drift_fit* fit, double days) {
    const std::vector<off_knot>& profile = fit->off_profile;
    auto later = std::upper_bound(profile.begin(), profile.end(), days,
                                  [](double moment, const off_knot& knot) { return moment < knot.days; });
    if (later == profile.begin()) return {days, 0.0, 0.0};
    const off_knot& before = *(later - 1);
    if (later == profile.end() || later->days <= before.days) return {days, before.off_days, before.off_variance};
    double along = (days - before.days) / (later->days - before.days);
    return {days, before.off_days + along * (later->off_days - before.off_days),
            before.off_variance + along * (later->off_variance - before.off_variance)};
}

void extend_off_profile(drift_fit* fit, double at, const time_off* off) {
    if (!fit->has_time_off || fit->points.empty()) return;
    double days = (at - fit->origin) / SECONDS_PER_DAY;
    if (!fit->off_profile.empty() && days <= fit->off_profile.back().days) return;
    double squared_day = SECONDS_PER_DAY * SECONDS_PER_DAY;
    fit->off_profile.push_back({days, (off->seconds - fit->off_at_origin) / SECONDS_PER_DAY,
                                std::max(0.0, off->variance - fit->spread_at_origin) / squared_day});
}

double fit_value(const drift_fit* fit, double days) {
    double variance = 0.0;
    return model_value(&fit->model, days, off_at(fit, days).off_days, &variance);
}

double fit_sigma(const drift_fit* fit, double days) {
    double variance = 0.0;
    model_value(&fit->model, days, off_at(fit, days).off_days, &variance);
    return std::sqrt(variance);
}

bool fit_agrees_with_factor(const drift_fit* fit, double factor, double calibration_seconds) {
    double factor_sigma = calibration_seconds > 0.0 ? fit->noise_sigma / calibration_seconds : 0.0;
    double combined = std::sqrt(fit->rate_sigma * fit->rate_sigma + factor_sigma * factor_sigma);
    /* the factor corrects the drift: its sign is the rate's opposite */
    return std::fabs(factor + fit->rate) <= 3.0 * combined;
}
