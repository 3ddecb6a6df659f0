// When the next check by hand would teach the fit of two rates the most.
// The rates while running and while off are told apart only by readings
// whose time off differs from the usual share of their time: the one that
// differs most is made first thing after a long time off, or at the end of
// a long stretch on. The machine's last week is taken as its usual one.
#pragma once

#include "model/drift_fit.h"
#include "model/drift_history.h"

constexpr int NEXT_NONE = 0;
constexpr int NEXT_AFTER_OFF = 1;  /* first thing after the next long time off */
constexpr int NEXT_END_OF_ON = 2;  /* at the end of the next long stretch on */

/* the week whose pattern is taken to come again, seconds */
constexpr double PATTERN_SECONDS = 7.0 * 86400.0;
/* after power on, the check waits for skewadj's first run; before power
   off it comes this early, seconds */
constexpr double CHECK_MARGIN_SECONDS = 600.0;
/* a stretch shorter than this is no time off to learn from, seconds */
constexpr double LEAST_OFF_SECONDS = 3600.0;

struct next_check {
    int reason;
    double at;          /* seconds since 1970, on the RTC's time */
    double length_s;    /* the stretch last week it repeats */
    double gain_s;      /* its time off less the usual share of it: what it tells */
};

// The moment after now (seconds since 1970) of the fit's history; NEXT_NONE
// where the journal tells no time off in the week before now.
void plan_next_check(const drift_history* history, const drift_fit* fit, double now, next_check* plan);
