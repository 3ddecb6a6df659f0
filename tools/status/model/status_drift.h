// The journal's history and the drift fitted over it, for every form of the
// report, with the file's factor to compare against.
#pragma once

#include "model/drift_fit.h"
#include "model/drift_history.h"
#include "model/next_check.h"
#include "model/rate_adoption.h"
#include "model/status_facts.h"

/* beside the history's outcomes: a file stands at the journal's path, but
   it does not open or a read of it fails */
constexpr int HISTORY_UNREADABLE = 3;

struct status_drift {
    int journal;  /* HISTORY_READ, HISTORY_NO_JOURNAL, HISTORY_UNKNOWN or HISTORY_UNREADABLE */
    drift_history history;
    drift_fit fit;
    bool agrees;  /* the fit and the file's factor, with FIT_DONE */
    // With FIT_DONE: the RTC's error estimated now (at the RTC's reading,
    // or at the journal's last line when the clock was not read) from the
    // fitted drift and every step made; its 1-sigma, and the readings'
    // spread about the fit.
    double now_at;       /* seconds since 1970 */
    double now_error;    /* seconds, the RTC ahead positive */
    double now_sigma;
    double scatter;      /* seconds: the readings used, about the fit */
    double span;         /* seconds from the first reading fitted to the last */
    int rate_verdict;
    bool restores_rate;  /* the rate offered is the one a setting made elsewhere displaced */
    bool two_rates_confirmed;  /* the rates while running and off may become the file's */
    bool two_rates_adopted_already;  /* confirmed, and in force as fitted */
    next_check next;           /* when the next check would teach the fit the most */
    // The fit a factor put into the file came from, while the file keeps
    // it: the journal's lines before the rate's line fitted again.
    bool adopted;
    drift_history adopted_history;
    drift_fit adopted_fit;
};

// Reads the journal beside the facts' information file and fits it, as
// one rate where the facts say --one-rate.
void gather_status_drift(const status_facts* facts, status_drift* drift);

// The facts' two rates and next check, from the drift gathered.
void tell_two_rates(const status_drift* drift, status_facts* facts);
