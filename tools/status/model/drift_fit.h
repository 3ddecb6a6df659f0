// The RTC's drift fitted over the corrections by hand in its history: the
// uncorrected error as a straight line with a free intercept, or as two
// lines meeting at one change of rate, chosen when the change improves the
// fit by far more than noise would; corrections that disagree with the rest
// by many sigmas are left out and named.
#pragma once

#include <cstddef>
#include <vector>

#include "model/drift_history.h"

/* a person's reading off a reference, in seconds */
constexpr double READING_SIGMA = 0.3;
/* the rounding of a correction made in whole seconds: 1/sqrt(12) s */
constexpr double ROUNDING_SIGMA = 0.288675134595;

constexpr int FIT_NO_JOURNAL = 0;
constexpr int FIT_TOO_FEW = 1;  /* fewer than two corrections by hand since the install */
/* readings a fit needs: the install and two corrections by hand */
constexpr std::size_t FIT_LEAST_READINGS = 3;
constexpr int FIT_DONE = 2;

constexpr int POINT_USED = 0;
constexpr int POINT_BLUNDER = 1;      /* disagrees with the others: left out */
constexpr int POINT_UNCONFIRMED = 2;  /* the newest, disagreeing: a blunder or a change the next tells */

constexpr int MODEL_LINE = 0;
constexpr int MODEL_HINGE = 1;      /* two rates meeting at a correction */
constexpr int MODEL_TWO_LINES = 2;  /* two rates meeting between corrections */
/* two lines' four, and the step of a setting made elsewhere */
constexpr int MODEL_PARAMETERS = 5;

struct fit_model {
    int kind;
    double knot;  /* days since the origin, where the rates meet */
    bool set_elsewhere;  /* the last parameter the step of a setting made elsewhere */
    double set_from;     /* days since the origin of the first reading after it */
    double parameters[MODEL_PARAMETERS];
    double covariance[MODEL_PARAMETERS][MODEL_PARAMETERS];  /* days and seconds, scaled */
    double chi_square;  /* in units of the assumed reading noise */
    int count;          /* parameters */
};

struct fit_point {
    const history_entry* entry;
    double days;      /* since the origin */
    int verdict;
    double residual;  /* seconds, against the fit */
    double sigmas;    /* the residual over its own uncertainty */
    double error;     /* the uncorrected error fitted: the entry's, less what the RTC's settings lost */
};

struct drift_fit {
    int status;
    double origin;        /* seconds since 1970: the first reading, the install where the journal has it */
    double noise_sigma;   /* the reading noise assumed, seconds */
    double birge_ratio;   /* the uncertainties are scaled by it when above 1 */
    fit_model model;
    std::vector<fit_point> points;
    int used;
    int by_hand;          /* readings made by hand: corrections and checks */
    double rate;          /* the recent rate of the uncorrected error, seconds per second: positive, the RTC gains */
    double rate_sigma;
    bool rate_change;
    double change_at;     /* seconds since 1970 */
    double earlier_rate;
    double earlier_rate_sigma;
    int blunders;
    bool unconfirmed;
    /* how far the change's date is known, 1 sigma, seconds: the rates above
       are averaged over the dates the readings allow, weighted by how well
       each fits, and their sigmas hold that spread */
    double change_at_sigma;
    // With the newest reading unconfirmed: the recent rate were it the first
    // of a new rate, which the reported sigma is widened to cover.
    double rate_if_change;
    // A setting made elsewhere: the index of the first reading after it (0:
    // none), the step it made in the uncorrected error (seconds, the clock
    // set ahead positive) and its sigma; set_wrong_maybe: the newest reading
    // is far off alone, which the next tells.
    std::size_t set_wrong_at;
    double set_wrong_step;
    double set_wrong_sigma;
    bool set_wrong_maybe;
};

// Whether the point at index comes after the fit's setting made elsewhere.
inline bool is_after_setting(const drift_fit* fit, std::size_t index) {
    return fit->set_wrong_at > 0 && index >= fit->set_wrong_at;
}

// Fits the history's readings: the install and the corrections by hand. The
// install or setting that begins the history is the start of the line, known
// to the reading noise, never left out.
void fit_drift(const drift_history* history, drift_fit* fit);

// The fitted uncorrected error at days since the origin, and its 1-sigma
// uncertainty, in seconds.
double fit_value(const drift_fit* fit, double days);
double fit_sigma(const drift_fit* fit, double days);

// Days since the fit's origin of seconds since 1970.
inline double days_of(const drift_fit* fit, double seconds) { return (seconds - fit->origin) / 86400.0; }

// Whether the file's factor (seconds of correction per second) agrees with
// the fitted recent rate within three combined sigmas; calibration_seconds
// is the length of the period that factor was learned over.
bool fit_agrees_with_factor(const drift_fit* fit, double factor, double calibration_seconds);
