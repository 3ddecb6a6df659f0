// The journal's history and the drift fitted over it, for every form of the
// report, with the file's factor to compare against.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "drift_fit.h"
#include "drift_history.h"
#include "status_facts.h"

struct status_drift {
    int journal;  /* HISTORY_READ, HISTORY_NO_JOURNAL or HISTORY_UNKNOWN */
    drift_history history;
    drift_fit fit;
    bool agrees;  /* the fit and the file's factor, with FIT_DONE */
};

// Reads the journal beside the facts' information file and fits it.
void gather_status_drift(const status_facts* facts, status_drift* drift);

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
