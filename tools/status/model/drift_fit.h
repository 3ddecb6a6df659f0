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
/* the stated noise counts as this many readings beside the scatter of the
   readings themselves, in what the fit takes the noise to be */
constexpr double NOISE_PRIOR_READINGS = 1.0;
/* the best a person reads a reference by eye, seconds: readings that
   scatter less than this and the rounding did so by chance */
constexpr double BEST_READING_SIGMA = 0.2;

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
/* two lines' four, the difference of the rates while off and running, and
   the step of a setting made elsewhere */
constexpr int MODEL_PARAMETERS = 6;

/* the rate while off less the rate while running, 1 sigma of its Gaussian
   prior, seconds a second: a watch crystal's rate falls by about 0.034 ppm
   per degree squared from its turning point, so a board at 40 degrees C and
   the same crystal at 20 degrees C, cold and off, differ by some 7 ppm; the
   scale is 6 ppm (docs/drift-fit.md, "Two rates") */
constexpr double OFF_RATE_PRIOR = 6e-6;

struct fit_model {
    int kind;
    double knot;  /* days since the origin, where the rates meet */
    bool set_elsewhere;  /* the last parameter the step of a setting made elsewhere */
    double set_from;     /* days since the origin of the first reading after it */
    double parameters[MODEL_PARAMETERS];
    double covariance[MODEL_PARAMETERS][MODEL_PARAMETERS];  /* days and seconds, scaled */
    double chi_square;  /* in units of the assumed reading noise, the prior's term included */
    int count;          /* parameters */
    bool two_rates;     /* a parameter for the difference of the rates, after the kind's own */
    int off_index;      /* its place */
};

// The parameters the readings pay for: the difference of the rates is held
// by its prior, which counts as a reading of it, so it costs none.
inline int free_parameters(const fit_model* model) { return model->count - (model->two_rates ? 1 : 0); }

struct fit_point {
    const history_entry* entry;
    double days;      /* since the origin */
    int verdict;
    double residual;  /* seconds, against the fit */
    double sigmas;    /* the residual over its own uncertainty */
    double error;     /* the uncorrected error fitted: the entry's, less what the RTC's settings lost */
    double off_days;      /* the machine's time off from the origin to the reading */
    double off_variance;  /* days squared: what the unknown stretches leave of it */
};

// The time off from the origin to a moment between the journal's lines.
struct off_knot {
    double days;
    double off_days;
    double off_variance;
};

struct drift_fit {
    int status;
    double origin;        /* seconds since 1970: the first reading, the install where the journal has it */
    double noise_sigma;   /* the reading noise assumed, seconds */
    double birge_ratio;   /* the noise the readings tell, over the noise assumed */
    double uncertainty_scale;  /* the uncertainties are scaled by it: the ratio, widened where few readings tell it */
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
    // Two rates, where the journal tells the time off: the share of the
    // time from the first reading to the last that the machine was off; the
    // rate above is the average for that share. The rates while running
    // and while off (seconds a second, the RTC gains positive) and their
    // 1-sigma; two_rates: the readings choose two rates over one by their
    // evidence; evidence: the log of the odds they give.
    bool has_time_off;
    double share_off;
    double rate_running;
    double rate_running_sigma;
    double rate_off;
    double rate_off_sigma;
    double difference;        /* rate_off less rate_running */
    double difference_sigma;
    double evidence;
    bool two_rates;
    double offered_difference;  /* the difference weighed by the chance of two rates: what the file is offered */
    std::vector<off_knot> off_profile;  /* the time off at each line of the history, oldest first */
    double off_at_origin;     /* seconds: the history's time off before the first reading fitted */
    double spread_at_origin;  /* seconds squared, its spread */
};

// Whether the point at index comes after the fit's setting made elsewhere.
inline bool is_after_setting(const drift_fit* fit, std::size_t index) {
    return fit->set_wrong_at > 0 && index >= fit->set_wrong_at;
}

// The time off from the fit's origin to days since it, on the history's
// profile: straight between its lines, unchanged after the last.
off_knot off_at(const drift_fit* fit, double days);

// The profile carried on to a later moment (seconds since 1970) with the
// history's time off to it.
void extend_off_profile(drift_fit* fit, double at, const time_off* off);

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
