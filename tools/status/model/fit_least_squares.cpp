/*
 * Fits a drift model to samples of the clock's error by weighted least squares, then evaluates it.
 * solve_model settles the layout of the parameters, builds the normal equations, inverts them and
 * fills in parameters, covariance and chi-square. The functions after it read that solved model
 * and must follow a solve that returned true. Both halves take their rows from basis, so a
 * parameter's index means the same in the fit and in every evaluation.
 */
#include "model/fit_least_squares.h"

#include <cmath>
#include <utility>

namespace {

// A line has an offset and a slope, a hinge adds a change of slope, and two lines have an offset
// and a slope each.
int parameter_count(int kind) { return kind == MODEL_LINE ? 2 : kind == MODEL_HINGE ? 3 : 4; }

constexpr double SECONDS_PER_DAY = 86400.0;

/* the prior of the difference of the rates, seconds a day */
constexpr double OFF_PRIOR_DAY = OFF_RATE_PRIOR * SECONDS_PER_DAY;

// The model's basis functions at x days, and their derivatives in x while
// running; the difference of the rates, when the model has it, follows the
// kind's own, and the step of a setting made elsewhere is the last.
void basis(const fit_model* model, bool early, bool stepped, double days, double off_days, double* value,
           double* slope) {
    int kind = model->kind;
    double knot = model->knot;
    for (int index = 0; index < MODEL_PARAMETERS; ++index) value[index] = slope[index] = 0.0;
    // This relies on solve_model counting the step after the difference of the rates, so that
    // count - 1 is its index. Its slope stays 0, as a step moves the error but not the rate.
    if (model->set_elsewhere && stepped) value[model->count - 1] = 1.0;
    if (model->two_rates) value[model->off_index] = off_days;
    if (kind == MODEL_TWO_LINES) {
        // The early line owns parameters 0 and 1, the late one 2 and 3; the other line's entries
        // stay 0, so a sample bears on one line only.
        int first = early ? 0 : 2;
        value[first] = 1.0;
        value[first + 1] = days;
        slope[first + 1] = 1.0;
        return;
    }
    value[0] = 1.0;
    value[1] = days;
    slope[1] = 1.0;
    // The third parameter is the change of slope past the knot, which keeps the two parts joined
    // there. With the knot at 10 and days at 12 its value is 2; at the knot itself it is still 0.
    if (kind == MODEL_HINGE && days > knot) {
        value[2] = days - knot;
        slope[2] = 1.0;
    }
}

// Swaps the row with the largest entry in the pivot's column into place;
// false when the column is empty: the matrix is singular.
bool bring_pivot(double (*work)[2 * MODEL_PARAMETERS], int count, int pivot) {
    int best = pivot;
    for (int row = pivot + 1; row < count; ++row) {
        if (std::fabs(work[row][pivot]) > std::fabs(work[best][pivot])) best = row;
    }
    // eliminate divides by this entry, so a column with nothing but rounding left in it must stop
    // the inversion here.
    if (std::fabs(work[best][pivot]) < 1e-12) return false;
    if (best != pivot) {
        for (int column = 0; column < 2 * count; ++column) std::swap(work[pivot][column], work[best][column]);
    }
    return true;
}

void eliminate(double (*work)[2 * MODEL_PARAMETERS], int count, int pivot) {
    // Copied first, because the loop below overwrites the pivot entry it divides by; times is
    // copied for the same reason.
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
        // The identity goes in the right half. Row operations that turn the left half into the
        // identity turn this half into the inverse, row swaps included.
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

// A sample's weight against the reading noise alone: the spread its time
// off leaves, carried by a difference of the prior's size, comes on top.
// Exactly 1 where the time off is known.
double sample_weight(const sample* each, double sigma) {
    if (each->off_variance <= 0.0) return 1.0;
    double extra = OFF_PRIOR_DAY * OFF_PRIOR_DAY * each->off_variance;
    // When the extra variance equals sigma squared the weight is 0.5; it falls towards 0 as the
    // time off grows less certain, but the sample is never dropped.
    return sigma * sigma / (sigma * sigma + extra);
}

}  // namespace

// Samples before index split belong to the early line, while evaluation later chooses by days
// against knot, so the two must agree. The sigma must not be 0, as residuals are divided by it. On
// false the parameters, covariance and chi-square are still 0.
bool solve_model(const std::vector<sample>& samples, int kind, double knot, std::size_t split, double sigma,
           fit_model* model) {
    *model = {};
    model->kind = kind;
    model->knot = knot;
    model->count = parameter_count(kind);
    for (const sample& each : samples) {
        // One sample with time off is enough to add the parameter. Without any, its column would
        // hold only zeros, so it is left out.
        if (each.off_days == 0.0 || model->two_rates) continue;
        model->two_rates = true;
        model->off_index = model->count;
        model->count += 1;
    }
    for (const sample& each : samples) {
        if (!each.set_elsewhere || model->set_elsewhere) continue;
        model->set_elsewhere = true;
        // The first flagged sample dates the step, and evaluation applies it from that day on;
        // this needs the samples in time order.
        model->set_from = each.days;
        model->count += 1;
    }
    double normal[MODEL_PARAMETERS][MODEL_PARAMETERS] = {};
    double right[MODEL_PARAMETERS] = {};
    double value[MODEL_PARAMETERS];
    double slope[MODEL_PARAMETERS];
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const sample& each = samples[index];
        basis(model, index < split, each.set_elsewhere, each.days, each.off_days, value, slope);
        double weight = sample_weight(&each, sigma);
        for (int row = 0; row < model->count; ++row) {
            right[row] += weight * value[row] * each.error;
            for (int column = 0; column < model->count; ++column) {
                normal[row][column] += weight * value[row] * value[column];
            }
        }
    }
    /* the prior: a reading of the difference as none, to its scale */
    if (model->two_rates) normal[model->off_index][model->off_index] += sigma * sigma / (OFF_PRIOR_DAY * OFF_PRIOR_DAY);
    // Fails when the samples can't fix every parameter, as with a line through a single reading.
    // The prior has already been added, so the difference of the rates has a nonzero diagonal even
    // where the samples barely tell it.
    if (!invert(normal, model->count)) return false;
    for (int row = 0; row < model->count; ++row) {
        for (int column = 0; column < model->count; ++column) {
            model->parameters[row] += normal[row][column] * right[column];
            // The sums above left out the division by sigma squared, so the inverse is scaled by
            // it here; the parameters need no such scaling, since it cancels.
            model->covariance[row][column] = normal[row][column] * sigma * sigma;
        }
    }
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const sample& each = samples[index];
        basis(model, index < split, each.set_elsewhere, each.days, each.off_days, value, slope);
        double predicted = 0.0;
        for (int row = 0; row < model->count; ++row) predicted += value[row] * model->parameters[row];
        double residual = (each.error - predicted) / sigma;
        // A reading of full weight that lies two sigmas from the model adds 4.
        model->chi_square += sample_weight(&each, sigma) * residual * residual;
    }
    if (model->two_rates) {
        // The prior counts as one more reading, so a difference twice its scale adds 4 to
        // chi-square as well.
        double apart = model->parameters[model->off_index] / OFF_PRIOR_DAY;
        model->chi_square += apart * apart;
    }
    return true;
}


namespace {

// A moment exactly at the knot falls to the late line.
bool early_side(const fit_model* model, double days) { return days < model->knot; }

bool after_setting(const fit_model* model, double days) { return model->set_elsewhere && days >= model->set_from; }

// The model's parameters weighted by one row of its basis, and the variance
// that its covariance gives the sum.
double weighted(const fit_model* model, const double* weights, double* variance) {
    // The double sum takes in the covariances between parameters, not just their own variances;
    // offset and slope are usually correlated, and leaving that out would misstate the spread.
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

}  // namespace

// The error at days, where off_days is the time off up to then, counted from the same origin as
// the samples' own.
double model_value(const fit_model* model, double days, double off_days, double* variance) {
    double value[MODEL_PARAMETERS];
    double slope[MODEL_PARAMETERS];
    basis(model, early_side(model, days), after_setting(model, days), days, off_days, value, slope);
    return weighted(model, value, variance);
}

// The rate while running: the slope of the time off is left at 0, so the difference of the rates
// plays no part.
double model_slope(const fit_model* model, double days, double* variance) {
    double value[MODEL_PARAMETERS];
    double slope[MODEL_PARAMETERS];
    basis(model, early_side(model, days), after_setting(model, days), days, 0.0, value, slope);
    return weighted(model, slope, variance);
}

// The mean rate when the given share of the time is spent off. With a running rate of 0.2 seconds
// a day, a difference of 0.4 and a share of 0.25, it is 0.2 + 0.25 * 0.4 = 0.3.
double model_rate(const fit_model* model, double days, double share, double* variance) {
    double value[MODEL_PARAMETERS];
    double slope[MODEL_PARAMETERS];
    basis(model, early_side(model, days), after_setting(model, days), days, 0.0, value, slope);
    if (model->two_rates) slope[model->off_index] = share;
    return weighted(model, slope, variance);
}

// A model without the second rate gives a difference of 0 with variance 0, which means not fitted
// rather than known exactly.
double model_difference(const fit_model* model, double* variance) {
    *variance = 0.0;
    if (!model->two_rates) return 0.0;
    *variance = model->covariance[model->off_index][model->off_index];
    return model->parameters[model->off_index];
}

// The covariance of model_rate's result with model_difference's, for the same days and share. Both
// rest on the same parameters, so a variance for any combination of the two needs this term.
double rate_difference_covariance(const fit_model* model, double days, double share) {
    if (!model->two_rates) return 0.0;
    double value[MODEL_PARAMETERS];
    double slope[MODEL_PARAMETERS];
    basis(model, early_side(model, days), after_setting(model, days), days, 0.0, value, slope);
    slope[model->off_index] = share;
    double total = 0.0;
    for (int row = 0; row < model->count; ++row) total += slope[row] * model->covariance[row][model->off_index];
    return total;
}
