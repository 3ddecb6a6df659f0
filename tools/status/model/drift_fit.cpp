#include "model/drift_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;
/* a correction left out must lower the chi-square by 17 (a little over four
   sigmas: a change of rate too small to name leaves a good reading four
   sigmas off), a change of rate by 25: it takes two parameters, a rate and
   where it begins, and with two corrections after it fits them whatever they
   are, as leaving one out does; a year of noise should never raise either */
constexpr double BLUNDER_PENALTY = 17.0;
constexpr double CHANGE_PENALTY = 25.0;
/* the newest correction leaving the line may as well begin a change of
   rate, which cannot be fitted before the next: it is left out more readily */
constexpr double NEWEST_PENALTY = 9.0;
/* past this many corrections one blunder at a time is sought, to bound the search */
constexpr std::size_t PAIRS_LIMIT = 120;
/* the newest readings fitted: a journal folded at its bound holds far fewer,
   and a longer one written by other hands must not stall the search */
constexpr std::size_t MOST_READINGS = 200;

// The model's basis functions at x days, and their derivatives in x.
void basis(int kind, double knot, bool early, double days, double* value, double* slope) {
    for (int index = 0; index < MODEL_PARAMETERS; ++index) value[index] = slope[index] = 0.0;
    if (kind == MODEL_TWO_LINES) {
        int first = early ? 0 : 2;
        value[first] = 1.0;
        value[first + 1] = days;
        slope[first + 1] = 1.0;
        return;
    }
    value[0] = 1.0;
    value[1] = days;
    slope[1] = 1.0;
    if (kind == MODEL_HINGE && days > knot) {
        value[2] = days - knot;
        slope[2] = 1.0;
    }
}

int parameter_count(int kind) { return kind == MODEL_LINE ? 2 : kind == MODEL_HINGE ? 3 : 4; }

// Swaps the row with the largest entry in the pivot's column into place;
// false when the column is empty: the matrix is singular.
bool bring_pivot(double (*work)[2 * MODEL_PARAMETERS], int count, int pivot) {
    int best = pivot;
    for (int row = pivot + 1; row < count; ++row) {
        if (std::fabs(work[row][pivot]) > std::fabs(work[best][pivot])) best = row;
    }
    if (std::fabs(work[best][pivot]) < 1e-12) return false;
    if (best != pivot) {
        for (int column = 0; column < 2 * count; ++column) std::swap(work[pivot][column], work[best][column]);
    }
    return true;
}

void eliminate(double (*work)[2 * MODEL_PARAMETERS], int count, int pivot) {
    double scale = work[pivot][pivot];
    for (int column = 0; column < 2 * count; ++column) work[pivot][column] /= scale;
    for (int row = 0; row < count; ++row) {
        if (row == pivot) continue;
        double times = work[row][pivot];
        for (int column = 0; column < 2 * count; ++column) work[row][column] -= times * work[pivot][column];
    }
}

// Inverts the count x count matrix in place by Gauss-Jordan; false when singular.
bool invert(double (*matrix)[MODEL_PARAMETERS], int count) {
    double work[MODEL_PARAMETERS][2 * MODEL_PARAMETERS] = {};
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < count; ++column) work[row][column] = matrix[row][column];
        work[row][count + row] = 1.0;
    }
    for (int pivot = 0; pivot < count; ++pivot) {
        if (!bring_pivot(work, count, pivot)) return false;
        eliminate(work, count, pivot);
    }
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < count; ++column) matrix[row][column] = work[row][count + column];
    }
    return true;
}

struct sample {
    double days;
    double error;
};

// Least squares of the model over the samples; split: the index of the
// first sample on the later line (two lines only). Seconds of noise sigma.
bool solve(const std::vector<sample>& samples, int kind, double knot, std::size_t split, double sigma,
           fit_model* model) {
    *model = {};
    model->kind = kind;
    model->knot = knot;
    model->count = parameter_count(kind);
    double normal[MODEL_PARAMETERS][MODEL_PARAMETERS] = {};
    double right[MODEL_PARAMETERS] = {};
    double value[MODEL_PARAMETERS];
    double slope[MODEL_PARAMETERS];
    for (std::size_t index = 0; index < samples.size(); ++index) {
        basis(kind, knot, index < split, samples[index].days, value, slope);
        for (int row = 0; row < model->count; ++row) {
            right[row] += value[row] * samples[index].error;
            for (int column = 0; column < model->count; ++column) normal[row][column] += value[row] * value[column];
        }
    }
    if (!invert(normal, model->count)) return false;
    for (int row = 0; row < model->count; ++row) {
        for (int column = 0; column < model->count; ++column) {
            model->parameters[row] += normal[row][column] * right[column];
            model->covariance[row][column] = normal[row][column] * sigma * sigma;
        }
    }
    for (std::size_t index = 0; index < samples.size(); ++index) {
        basis(kind, knot, index < split, samples[index].days, value, slope);
        double predicted = 0.0;
        for (int row = 0; row < model->count; ++row) predicted += value[row] * model->parameters[row];
        double residual = (samples[index].error - predicted) / sigma;
        model->chi_square += residual * residual;
    }
    return true;
}

bool early_side(const fit_model* model, double days) { return days < model->knot; }

// The model's parameters weighted by one row of its basis, and the variance
// that its covariance gives the sum.
double weighted(const fit_model* model, const double* weights, double* variance) {
    double total = 0.0;
    *variance = 0.0;
    for (int row = 0; row < model->count; ++row) {
        total += weights[row] * model->parameters[row];
        for (int column = 0; column < model->count; ++column) {
            *variance += weights[row] * model->covariance[row][column] * weights[column];
        }
    }
    return total;
}

double model_value(const fit_model* model, double days, double* variance) {
    double value[MODEL_PARAMETERS];
    double slope[MODEL_PARAMETERS];
    basis(model->kind, model->knot, early_side(model, days), days, value, slope);
    return weighted(model, value, variance);
}

double model_slope(const fit_model* model, double days, double* variance) {
    double value[MODEL_PARAMETERS];
    double slope[MODEL_PARAMETERS];
    basis(model->kind, model->knot, early_side(model, days), days, value, slope);
    return weighted(model, slope, variance);
}

// The best model of the samples by penalised chi-square: a line, or two
// rates meeting with at least two samples before and two after. The first
// sample is the line's start, which is never left out, so a change soon after
// it has only the start and one reading before.
double best_model(const std::vector<sample>& samples, double sigma, fit_model* best) {
    double best_cost = HUGE_VAL;
    fit_model candidate = {};
    if (solve(samples, MODEL_LINE, 0.0, 0, sigma, &candidate)) {
        *best = candidate;
        best_cost = candidate.chi_square;
    }
    for (std::size_t split = 2; split + 2 <= samples.size(); ++split) {
        double before = samples[split - 1].days;
        double after = samples[split].days;
        double penalty = CHANGE_PENALTY;
        bool met_between = false;
        if (solve(samples, MODEL_TWO_LINES, after, split, sigma, &candidate)) {
            double apart = candidate.parameters[1] - candidate.parameters[3];
            if (apart != 0.0) {
                double meet = (candidate.parameters[2] - candidate.parameters[0]) / apart;
                if (meet > before && meet < after) {
                    candidate.knot = meet;
                    met_between = true;
                    if (candidate.chi_square + penalty < best_cost) {
                        *best = candidate;
                        best_cost = candidate.chi_square + penalty;
                    }
                }
            }
        }
        if (met_between) continue;
        for (double knot : {before, after}) {
            if (solve(samples, MODEL_HINGE, knot, 0, sigma, &candidate) &&
                candidate.chi_square + penalty < best_cost) {
                *best = candidate;
                best_cost = candidate.chi_square + penalty;
            }
        }
    }
    return best_cost;
}

bool is_left_out(const std::vector<std::size_t>& out, std::size_t index) {
    return std::find(out.begin(), out.end(), index) != out.end();
}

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
        fit->by_hand += point.entry->kind == ENTRY_MANUAL ? 1 : 0;
    }
}

// The best model with the readings out left out, and its penalised cost;
// HUGE_VAL when too few would be left to judge them by: a reading is left
// out only against a line of four or more, which two readings alone do not
// bend to them. Three readings, one of them bad, leave it unknown which.
double cost_without(const drift_fit* fit, const std::vector<std::size_t>& out, fit_model* model) {
    std::size_t count = fit->points.size();
    if (count - out.size() < (out.empty() ? 2 : 4)) return HUGE_VAL;
    std::vector<sample> samples;
    for (std::size_t index = 0; index < count; ++index) {
        if (!is_left_out(out, index)) samples.push_back({fit->points[index].days, fit->points[index].error});
    }
    double cost = best_model(samples, fit->noise_sigma, model);
    for (std::size_t each : out) cost += each + 1 == count ? NEWEST_PENALTY : BLUNDER_PENALTY;
    return cost;
}

bool is_line_start(int kind) { return kind == ENTRY_INSTALL || kind == ENTRY_SETTING; }

// Every choice of up to two readings left out; the best model is the fit's.
std::vector<std::size_t> choose_left_out(drift_fit* fit) {
    std::size_t count = fit->points.size();
    std::vector<std::size_t> best_out;
    double best_cost = HUGE_VAL;
    auto consider = [&](const std::vector<std::size_t>& out) {
        fit_model model = {};
        double cost = cost_without(fit, out, &model);
        if (cost < best_cost) {
            best_cost = cost;
            best_out = out;
            fit->model = model;
        }
    };
    consider({});
    /* the install or a setting begins the line: the clock set right, read
       as well as any correction, and no blunder */
    std::size_t start = is_line_start(fit->points.front().entry->kind) ? 1 : 0;
    for (std::size_t first = start; first < count; ++first) {
        consider({first});
        if (count > PAIRS_LIMIT) continue;
        for (std::size_t second = first + 1; second < count; ++second) consider({first, second});
    }
    return best_out;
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

std::vector<sample> used_samples(const drift_fit* fit, bool with_newest) {
    std::vector<sample> samples;
    std::size_t count = fit->points.size();
    for (std::size_t index = 0; index < count; ++index) {
        const fit_point& point = fit->points[index];
        if (point.verdict == POINT_USED || (with_newest && index + 1 == count)) samples.push_back({point.days, point.error});
    }
    return samples;
}

// A weighted mean and the variance around it: each model's own variance
// plus the spread of the models' values.
struct moments {
    double weight;
    double mean;
    double square;  /* weighted sum of variance plus value squared */
};

void add_to(moments* sum, double weight, double value, double variance) {
    sum->weight += weight;
    sum->mean += weight * value;
    sum->square += weight * (variance + value * value);
}

double mean_of(const moments* sum) { return sum->mean / sum->weight; }

double sigma_of(const moments* sum) {
    double mean = mean_of(sum);
    return std::sqrt(std::max(0.0, sum->square / sum->weight - mean * mean));
}

/* where the rates may meet is tried at least this many dates between two
   readings, and at least every half day: a change's likelihood falls off
   within days of its best date where the lines are long */
constexpr int DATES_BETWEEN = 8;
constexpr double DATES_APART = 0.5;
/* and at no more dates than this over the whole history */
constexpr double MOST_DATES = 4000.0;

/* the size of a change of rate a history may hold, 1 sigma: a season or a
   battery moves an RTC by a few ppm; in seconds a day */
constexpr double CHANGE_SIZE = 5e-6 * SECONDS_PER_DAY;
/* a change's weight starts this far (in chi-square) below the line's, the
   prior odds of e^-5 against a change anywhere in the history: at odds
   nearer even, the many dates where a change fits a steady year's noise as
   well as the line widen every steady interval (docs/drift-fit-model.md) */
constexpr double CHANGE_ODDS = 10.0;

struct tried {
    double knot;
    double log_weight;  /* against the line's over the same readings */
    double span;        /* days of the dates this knot stands for */
    fit_model model;
};

// The line and a change at dates between every two samples (with two or
// more after), each with the log of its weight: the likelihood with the
// change's size taken over its prior (Gaussian, so exact: the Occam factor
// sqrt(v / (v + s^2)) of the change's own variance v against the prior's
// s^2, and the gain in chi-square shrunk by s^2 / (v + s^2)), the prior odds,
// and the share of the time its date stands for. offset: the chi-square
// these samples pay for the readings they leave out.
void try_models(const std::vector<sample>& samples, double sigma, double offset, std::vector<tried>* models) {
    double first = samples.front().days;
    double whole = samples.back().days - first;
    tried line = {0.0, 0.0, 0.0, {}};
    if (!solve(samples, MODEL_LINE, 0.0, 0, sigma, &line.model)) return;
    line.log_weight = -(line.model.chi_square + offset) / 2.0;
    models->push_back(line);
    for (std::size_t after = 1; after + 2 <= samples.size(); ++after) {
        double from = samples[after - 1].days;
        double apart = std::max(DATES_APART, whole / MOST_DATES);
        int dates = std::max(DATES_BETWEEN, static_cast<int>(std::ceil((samples[after].days - from) / apart)));
        double span = (samples[after].days - from) / dates;
        for (int step = 0; step < dates && span > 0.0; ++step) {
            tried each = {from + (step + 0.5) * span, 0.0, span, {}};
            if (!solve(samples, MODEL_HINGE, each.knot, 0, sigma, &each.model)) continue;
            double gain = std::max(0.0, line.model.chi_square - each.model.chi_square);
            double own = each.model.covariance[2][2];
            double occam = own / (own + CHANGE_SIZE * CHANGE_SIZE);
            each.log_weight = line.log_weight + std::log(span / whole) - CHANGE_ODDS / 2.0 + 0.5 * std::log(occam) +
                              0.5 * gain * (1.0 - occam);
            models->push_back(each);
        }
    }
}

// Whether the rate changed, and when, is known only as far as the readings
// tell: the rates are averaged over the straight line and over a change at
// dates between every two readings (with two or more after it), each
// weighted as try_models says. So the date's uncertainty reaches both
// rates, and a change too small to name still widens the interval as far as
// the readings leave it possible.
void average_over_change_dates(drift_fit* fit) {
    std::vector<sample> samples = used_samples(fit, false);
    if (samples.size() < 3) return;
    double scale = fit->birge_ratio * fit->birge_ratio;
    double first = samples.front().days;
    double last = samples.back().days;
    if (last <= first) return;
    std::vector<tried> models;
    try_models(samples, fit->noise_sigma, fit->blunders * BLUNDER_PENALTY, &models);
    /* a reading left out as a blunder may be the first sign of a change
       instead: the models over every reading take part, at their own cost */
    if (fit->blunders > 0) {
        std::vector<sample> all;
        for (const fit_point& point : fit->points) {
            if (point.verdict != POINT_UNCONFIRMED) all.push_back({point.days, point.error});
        }
        try_models(all, fit->noise_sigma, 0.0, &models);
    }
    double most = -HUGE_VAL;
    for (const tried& each : models) most = std::max(most, each.log_weight);
    moments recent = {};
    moments changed_recent = {};
    moments earlier = {};
    moments date = {};
    for (tried& each : models) {
        double weight = std::exp(each.log_weight - most);
        for (auto& row : each.model.covariance) {
            for (double& cell : row) cell *= scale;
        }
        double variance = 0.0;
        double rate = model_slope(&each.model, last, &variance);
        add_to(&recent, weight, rate, variance);
        if (each.model.kind == MODEL_LINE) continue;
        add_to(&changed_recent, weight, rate, variance);
        rate = model_slope(&each.model, first, &variance);
        add_to(&earlier, weight, rate, variance);
        add_to(&date, weight, each.knot, each.span * each.span / 12.0);
    }
    /* a change named speaks of its own rates; none named, of all the models */
    const moments* chosen = fit->rate_change && changed_recent.weight > 0.0 ? &changed_recent : &recent;
    fit->rate = mean_of(chosen) / SECONDS_PER_DAY;
    fit->rate_sigma = sigma_of(chosen) / SECONDS_PER_DAY;
    if (!fit->rate_change || earlier.weight <= 0.0) return;
    fit->earlier_rate = mean_of(&earlier) / SECONDS_PER_DAY;
    fit->earlier_rate_sigma = sigma_of(&earlier) / SECONDS_PER_DAY;
    fit->change_at_sigma = sigma_of(&date) * SECONDS_PER_DAY;
}

// The newest reading off the line may be a blunder or the first of a new
// rate; until the next tells, the interval is widened to hold both: the new
// rate as it would be had the change come halfway between the last two
// readings, the middle of the dates it may have come.
void widen_for_unconfirmed(drift_fit* fit) {
    std::vector<sample> samples = used_samples(fit, true);
    std::size_t count = samples.size();
    if (count < 3) return;
    double knot = (samples[count - 2].days + samples[count - 1].days) / 2.0;
    fit_model model = {};
    if (!solve(samples, MODEL_HINGE, knot, 0, fit->noise_sigma, &model)) return;
    double variance = 0.0;
    fit->rate_if_change = model_slope(&model, samples.back().days, &variance) / SECONDS_PER_DAY;
    double apart = fit->rate_if_change - fit->rate;
    fit->rate_sigma = std::sqrt(fit->rate_sigma * fit->rate_sigma + apart * apart);
}

}  // namespace

void fit_drift(const drift_history* history, drift_fit* fit) {
    *fit = {};
    fit->noise_sigma = std::sqrt(READING_SIGMA * READING_SIGMA + ROUNDING_SIGMA * ROUNDING_SIGMA);
    fit->birge_ratio = 1.0;
    collect_readings(history, fit);
    fit->status = fit->by_hand < 2 || fit->points.size() < FIT_LEAST_READINGS ? FIT_TOO_FEW : FIT_DONE;
    if (fit->status != FIT_DONE) return;

    std::vector<std::size_t> out = choose_left_out(fit);
    fit->used = static_cast<int>(fit->points.size() - out.size());
    scale_to_scatter(fit);
    judge_readings(fit, out);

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
