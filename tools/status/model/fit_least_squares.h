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
};

// Least squares of the model over the samples, with one parameter more, the
// step of a setting made elsewhere, when any sample comes after one; split: the index of the
// first sample on the later line (two lines only). Seconds of noise sigma.
// False when the samples do not fix the model's parameters.
bool solve_model(const std::vector<sample>& samples, int kind, double knot, std::size_t split, double sigma,
                 fit_model* model);

// The model's value and its slope (seconds a day) at days, each with the
// variance its covariance gives.
double model_value(const fit_model* model, double days, double* variance);
double model_slope(const fit_model* model, double days, double* variance);
