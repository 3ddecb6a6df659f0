// The journal's history and the drift fitted over it, for every form of the
// report, with the file's factor to compare against.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/drift_fit.h"
#include "model/drift_history.h"
#include "model/status_facts.h"

/* whether the fitted recent rate may go into the file as its factor */
constexpr int RATE_APPLIES = 0;
constexpr int RATE_NO_CHANGE = 1;  /* no change of rate confirmed, or nothing fitted */
constexpr int RATE_SCATTERS = 2;   /* the readings scatter more than twice their stated noise */
constexpr int RATE_BEYOND = 3;     /* the rate is beyond every PC clock's drift */
constexpr int RATE_FEW = 4;        /* a change fitted with fewer than two readings to spare */
/* readings beyond the change's parameters a confirmed change needs: with
   one, a single misread correction fits a change as well as a change does */
constexpr int LEAST_SPARE_READINGS = 2;
/* the scatter, in stated noise, past which a fitted rate is not trusted */
constexpr double MOST_SCATTER = 2.0;

struct status_drift {
    int journal;  /* HISTORY_READ, HISTORY_NO_JOURNAL or HISTORY_UNKNOWN */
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
};

// Reads the journal beside the facts' information file and fits it.
void gather_status_drift(const status_facts* facts, status_drift* drift);

// The clock's own rate: "gains 1.296 +/- 0.003 s a day (+15.000 +/- 0.035
// ppm)"; rate in seconds per second, positive when the RTC gains.
std::string clock_rate_text(double rate, double sigma);

// The one line, its newline included, that says why the fitted rate may not
// go into the file; empty when it may.
std::string rate_refusal(const status_drift* drift);

// The command that puts the fitted rate into the file: named, the file was
// named on the command line.
std::string apply_rate_command(const char* inf_file, bool named);

// The date and time of seconds since 1970 on the RTC's timescale.
std::string reading_text(double seconds, bool local);

using key_value = std::pair<const char*, std::string>;

// The fit's lines of the report for people, and the small plot that follows them.
std::vector<key_value> drift_lines_for_people(const status_facts* facts, const status_drift* drift);
std::string drift_plot(const status_facts* facts, const status_drift* drift, int columns, int rows);
// The members of the JSON object, values already in JSON.
std::vector<key_value> drift_members_json(const status_facts* facts, const status_drift* drift);
// The metrics, whole Prometheus text.
std::string drift_metrics(const status_drift* drift);
// The history as a table for people.
std::string drift_table(const status_facts* facts, const status_drift* drift);
// The history as an SVG picture.
std::string drift_svg(const status_facts* facts, const status_drift* drift);
