// What skewadj knows of the RTC's error at a moment, for telling which whole
// minute a reference clock showed: the error it expects and a span either
// side that plausibly holds the true one. A reference's whole minute gives the
// offset only modulo a minute; of the offsets it allows, the one inside that
// span is the one, and where the span holds none or more than one the minute
// cannot be told.
#pragma once

#include "model/drift_history.h"
#include "infofile/inf_record.h"
#include "timecal/time_record.h"

constexpr int EXPECTED_NOTHING = 0;  /* no drift learned: any minute may be the one */
constexpr int EXPECTED_FACTOR = 1;   /* the information file's factor alone */
constexpr int EXPECTED_LINE = 2;     /* the drift of the journal's two readings */
constexpr int EXPECTED_FIT = 3;      /* the drift fitted over the journal */

/* a user's press of Enter against the reference's minute: the reaction, and
   a phone's or a radio clock's display running late */
constexpr double PRESS_SIGMA = 1.0;
/* how far a PC crystal's rate moves from one correction by hand to the next,
   per second: temperature and the hours the machine is on shift it by about
   a part per million, which no reading has seen yet */
constexpr double RATE_WANDER = 1e-6;
/* a factor whose readings are not on record: learned over a few days by
   whole seconds it is good to a few parts per million, and the wander comes
   on top; counted from the period's start, as the last reading is unknown */
constexpr double FACTOR_RATE_SIGMA = 5e-6;
/* the span either side of the expected error that holds the true one: three
   sigmas, out of which noise falls once in 370 comparisons */
constexpr double PLAUSIBLE_SIGMAS = 3.0;

struct expected_error {
    int source;
    double seconds;  /* the RTC's error expected, positive when it is fast */
    double sigma;    /* its 1-sigma uncertainty, the press of Enter included */
    double window;   /* seconds either side that plausibly hold the error */
};

// The RTC's error expected at a moment, the RTC reading now (whole seconds)
// and the moment before seconds earlier. record: the information file's, or
// null when it holds none; history: the journal beside it as read, journal
// its HISTORY_ state; local: the RTC keeps local time. The fit of the journal
// is used when it has one, then a line through its two readings, then the
// file's factor; a file that has learned no factor, or none at all, gives
// EXPECTED_NOTHING.
void expect_error(const inf_record* record, const drift_history* history, int journal, const time_record* now,
                  double before, bool local, expected_error* expected);
