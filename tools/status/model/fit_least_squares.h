// The least squares of the fit's models: a line, or two rates meeting at a
// knot, over samples of the uncorrected error, with the covariance of the
// parameters and the chi-square left.
#pragma once

#include <cstddef>
#include <vector>

#include "model/drift_fit.h"

struct sample {
    double days;
    double error;
    bool set_elsewhere;  /* after a setting made elsewhere: the line shifted by its step */
    double off_days;      /* the machine's time off since the origin */
    double off_variance;  /* days squared: what the unknown stretches leave of it */
};

// The sample a fitted reading gives; stepped: after a setting made elsewhere.
inline sample sample_of(const fit_point* point, bool stepped) {
    return {point->days, point->error, stepped, point->off_days, point->off_variance};
}

// Least squares of the model over the samples, with a parameter more, the
// rate while off less the rate while running, under its Gaussian prior
// (OFF_RATE_PRIOR) when any sample has time off, and one more, the
// step of a setting made elsewhere, when any sample comes after one; split: the index of the
// first sample on the later line (two lines only). Seconds of noise sigma.
// False when the samples do not fix the model's parameters.
bool solve_model(const std::vector<sample>& samples, int kind, double knot, std::size_t split, double sigma,
                 fit_model* model);

// The model's value and its slope (seconds a day) at days, each with the
// variance its covariance gives; the value at off_days of time off since the
// origin, the slope while running.
double model_value(const fit_model* model, double days, double off_days, double* variance);
double model_slope(const fit_model* model, double days, double* variance);
// The rate, seconds a day, for a share of the time off: the slope while
// running plus that share of the difference of the rates.
double model_rate(const fit_model* model, double days, double share, double* variance);
// The difference of the rates, off less running, seconds a day; 0 where the
// model has none.
double model_difference(const fit_model* model, double* variance);
// The covariance of the rate for a share of time off and the difference.
double rate_difference_covariance(const fit_model* model, double days, double share);
